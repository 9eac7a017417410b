# The grade workbook and the chart workbook, built on the spreadsheet layer.
add_library(quorvel_office_workbooks STATIC
  ${CMAKE_CURRENT_LIST_DIR}/grade_workbook.h ${CMAKE_CURRENT_LIST_DIR}/grade_workbook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chart_workbook.h ${CMAKE_CURRENT_LIST_DIR}/chart_workbook.cpp)
target_link_libraries(quorvel_office_workbooks PUBLIC quorvel_sheet quorvel_state quorvel_common)
