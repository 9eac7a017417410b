# The cause analysis: its text building and cause file without widgets, so
# the tests link them directly, and its panel in the results window.
add_library(quorvel_cause STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cause_text.h
  ${CMAKE_CURRENT_LIST_DIR}/cause_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cause_file.h
  ${CMAKE_CURRENT_LIST_DIR}/cause_file.cpp)
target_link_libraries(quorvel_cause PUBLIC quorvel_common Qt6::Core)

target_sources(quorvel_forms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cause_pictures.h
  ${CMAKE_CURRENT_LIST_DIR}/cause_pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cause_panel.h
  ${CMAKE_CURRENT_LIST_DIR}/cause_panel.cpp)
