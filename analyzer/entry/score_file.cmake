# The score file's writer and reader, without widgets, so the tests link it
# directly.
add_library(quorvel_score_file STATIC
  ${CMAKE_CURRENT_LIST_DIR}/score_file.h
  ${CMAKE_CURRENT_LIST_DIR}/score_file.cpp)
find_package(Threads REQUIRED)
target_link_libraries(quorvel_score_file PUBLIC quorvel_common Qt6::Core PRIVATE Threads::Threads)
