# Read by CTest after the discovered tests. These display tests run with no
# other test beside them: each drives a whole two-window switch against the
# window protocol's own time limits (5 s for "set_video"), which the playback
# save and player release of a sanitizer build can overrun on a fully loaded
# machine.
set(_vorn_serial_display_tests
  "PlayerWindowDisplayTest.TheMainWindowOpensSwitchesAndClosesThePlayingPlayerWindow")
foreach(_test IN LISTS _vorn_serial_display_tests)
  set_tests_properties("${_test}" PROPERTIES RUN_SERIAL TRUE)
endforeach()
