# The command line: options, times, key names and key scripts. Pure parsing, no machine.
add_library(host_cli STATIC
  ${CMAKE_CURRENT_LIST_DIR}/time_spec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options.cpp
)
target_include_directories(host_cli PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(host_cli PRIVATE BBS_VERSION="${PROJECT_VERSION}")
