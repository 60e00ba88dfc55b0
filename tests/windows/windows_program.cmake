# The Windows program (cmake/WindowsBuild.cmake): cross-built as a project of
# its own with the toolkit that scripts/windows-toolkit unpacks, and tested
# under Wine from this build's CTest. scripts/test passes the toolkit's folder
# as VORN_WINDOWS_TOOLKIT; without it the Windows program is not built here.
set(VORN_WINDOWS_TOOLKIT "" CACHE PATH "The unpacked Windows toolkit (scripts/windows-toolkit)")
if(NOT VORN_WINDOWS_TOOLKIT)
  message(STATUS "Windows program: no VORN_WINDOWS_TOOLKIT, not built (scripts/test passes it)")
  return()
endif()
find_program(VORN_WINE wine)
if(NOT VORN_WINE)
  message(STATUS "Windows program: Wine missing, not built (scripts/install-deps adds it)")
  return()
endif()

include(ExternalProject)
set(VORN_WINDOWS_BUILD_DIR ${CMAKE_BINARY_DIR}/windows)
set(VORN_WINDOWS_JOBS 3 CACHE STRING "Parallel compiles of the Windows program's build")
# Release at -O1 without sanitizers: it proves the Windows code and runs it
# under Wine at a fraction of a full build's cost.
ExternalProject_Add(vorn_windows_program
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${VORN_WINDOWS_BUILD_DIR}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${VORN_WINDOWS_TOOLKIT}/lib/cmake/mingw64-posix.cmake
             -DCMAKE_PREFIX_PATH=${VORN_WINDOWS_TOOLKIT} -DQT_HOST_PATH=/usr
             -DCMAKE_BUILD_TYPE=Release
             "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG"
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${VORN_WINDOWS_BUILD_DIR} -j ${VORN_WINDOWS_JOBS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

# The Windows test programs as one entry: the inner CTest starts a fresh Wine
# session, runs them and stops it. Each Wine test has its own prefix and Xvfb,
# so it runs beside the other tests, one Wine test at a time; it is started
# first (COST) so that it does not run alone at the end.
add_test(NAME windows_program_tests
  COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${VORN_WINDOWS_BUILD_DIR} --output-on-failure)
set_tests_properties(windows_program_tests PROPERTIES TIMEOUT 600 LABELS wine RESOURCE_LOCK wine COST 100000)

# End to end: the demo service here, vorn_desktop.exe under Wine against it.
add_test(NAME windows_program_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/windows-end-to-end.sh ${VORN_WINDOWS_BUILD_DIR}/bin
          $<TARGET_FILE:vorn-demo-service> ${CMAKE_BINARY_DIR}/windows-end-to-end)
set_tests_properties(windows_program_end_to_end PROPERTIES TIMEOUT 900 LABELS wine RESOURCE_LOCK wine COST 200000)

# A data folder the program cannot use: its own fallback screen, never a silent end.
add_test(NAME windows_program_data_folder
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/windows-data-folder.sh ${VORN_WINDOWS_BUILD_DIR}/bin
          $<TARGET_FILE:vorn-demo-service> ${CMAKE_BINARY_DIR}/windows-data-folder)
set_tests_properties(windows_program_data_folder PROPERTIES TIMEOUT 900 LABELS wine RESOURCE_LOCK wine COST 150000)

# Every way to quit ends the program by itself, cleanly: the tray menu's exit
# several times in a row, and the close button with the close dialog's exit.
add_test(NAME windows_program_quit
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/windows-quit.sh ${VORN_WINDOWS_BUILD_DIR}/bin
          $<TARGET_FILE:vorn-demo-service> ${CMAKE_BINARY_DIR}/windows-quit)
set_tests_properties(windows_program_quit PROPERTIES TIMEOUT 900 LABELS wine RESOURCE_LOCK wine COST 120000)
