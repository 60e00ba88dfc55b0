# Fixtures of the host tests: a shared library without the application's entry
# routine, and where the built program and application library are.
add_library(vorn_test_no_entry SHARED ${CMAKE_CURRENT_LIST_DIR}/no_entry_library.c)
target_compile_definitions(host_tests PRIVATE
  VORN_TEST_NO_ENTRY_LIBRARY="$<TARGET_FILE:vorn_test_no_entry>"
  VORN_TEST_APP_LIBRARY="$<TARGET_FILE:app>"
  VORN_TEST_DESKTOP_PROGRAM="$<TARGET_FILE:vorn_desktop>")
add_dependencies(host_tests vorn_test_no_entry app vorn_desktop)
