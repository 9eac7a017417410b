# Chart geometry (display lists of the two results charts) without any GUI
# dependency, and the painter that turns a display list into a picture.
add_library(quorvel_chart_geometry STATIC
  ${CMAKE_CURRENT_LIST_DIR}/chart_display_list.h ${CMAKE_CURRENT_LIST_DIR}/chart_display_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chart_settings.h ${CMAKE_CURRENT_LIST_DIR}/chart_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chart_students_p.h
  ${CMAKE_CURRENT_LIST_DIR}/histogram_chart.h ${CMAKE_CURRENT_LIST_DIR}/histogram_chart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_chart.h ${CMAKE_CURRENT_LIST_DIR}/line_chart.cpp)
target_link_libraries(quorvel_chart_geometry PUBLIC quorvel_result_texts quorvel_state quorvel_common Qt6::Core)

add_library(quorvel_charts STATIC
  ${CMAKE_CURRENT_LIST_DIR}/chart_painter.h ${CMAKE_CURRENT_LIST_DIR}/chart_painter.cpp)
target_link_libraries(quorvel_charts PUBLIC quorvel_chart_geometry Qt6::Gui)
