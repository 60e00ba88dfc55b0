# The Windows host (src/host/win32) is a project of its own, cross-compiled
# with mingw-w64; its tests run under Wine. Built as part of this build and run
# by this build's CTest when the cross compiler and Wine are installed.
find_program(VORN_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(VORN_WINE wine)
if(NOT VORN_MINGW_CXX OR NOT VORN_WINE)
  message(STATUS "Windows host: mingw-w64 or Wine missing, not built (scripts/install-deps adds them)")
  return()
endif()

include(ExternalProject)
set(VORN_WIN32_BUILD_DIR ${CMAKE_BINARY_DIR}/win32)
# Its own compiles, at most this many at once (the outer build's job limit
# does not reach into it).
set(VORN_WIN32_JOBS 2 CACHE STRING "Parallel compiles of the Windows host's build")
ExternalProject_Add(vorn_win32_host
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/src/host/win32
  BINARY_DIR ${VORN_WIN32_BUILD_DIR}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
             -DCMAKE_BUILD_TYPE=Debug
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${VORN_WIN32_BUILD_DIR} -j ${VORN_WIN32_JOBS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

# The Windows tests as one entry here: the inner CTest makes the Wine prefix,
# runs them and stops its wineserver.
add_test(NAME win32_host
  COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${VORN_WIN32_BUILD_DIR} --output-on-failure)
set_tests_properties(win32_host PROPERTIES TIMEOUT 300 LABELS wine)
