# The texts the results window shows (indicator grid, feature values, title,
# course line) and the histogram band rule, as pure functions over the exam
# record, so the window and the headless command show the same.
add_library(quorvel_result_texts STATIC
  ${CMAKE_CURRENT_LIST_DIR}/indicator_texts.h
  ${CMAKE_CURRENT_LIST_DIR}/indicator_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/score_band.h)
target_link_libraries(quorvel_result_texts PUBLIC quorvel_state quorvel_common Qt6::Core)
