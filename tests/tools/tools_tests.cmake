# The tool programs the tests run.
target_compile_definitions(tools_tests PRIVATE
  VORN_TEST_API_PROBE_PROGRAM="$<TARGET_FILE:vorn-api-probe>")
add_dependencies(tools_tests vorn-api-probe)
