# Fixtures of the host tests: a shared library without the application's entry
# routine, and where the built program and application library are.
add_library(vorn_test_no_entry SHARED ${CMAKE_CURRENT_LIST_DIR}/no_entry_library.c)
target_compile_definitions(host_tests PRIVATE
  VORN_TEST_NO_ENTRY_LIBRARY="$<TARGET_FILE:vorn_test_no_entry>"
  VORN_TEST_APP_LIBRARY="$<TARGET_FILE:app>"
  VORN_TEST_DESKTOP_PROGRAM="$<TARGET_FILE:vorn_desktop>")
add_dependencies(host_tests vorn_test_no_entry app vorn_desktop)

# The crash writer in a program that really crashes, without the sanitizers'
# own signal handlers in front of it.
add_executable(vorn_test_crash_program
  ${CMAKE_CURRENT_LIST_DIR}/linux/crash_program.cpp
  ${CMAKE_SOURCE_DIR}/src/host/linux/crash_writer.cpp
  ${CMAKE_SOURCE_DIR}/src/host/core/crash_dump_pruning.cpp)
target_include_directories(vorn_test_crash_program PRIVATE ${CMAKE_SOURCE_DIR}/src)
set_target_properties(vorn_test_crash_program PROPERTIES AUTOMOC OFF)
foreach(_property COMPILE_OPTIONS LINK_OPTIONS)
  get_target_property(_options vorn_test_crash_program ${_property})
  if(_options)
    list(FILTER _options EXCLUDE REGEX "sanitize")
    set_target_properties(vorn_test_crash_program PROPERTIES ${_property} "${_options}")
  endif()
endforeach()
# backtrace_symbols_fd names the program's own functions.
target_link_options(vorn_test_crash_program PRIVATE -rdynamic)
target_compile_definitions(host_tests PRIVATE
  VORN_TEST_CRASH_PROGRAM="$<TARGET_FILE:vorn_test_crash_program>")
add_dependencies(host_tests vorn_test_crash_program)
