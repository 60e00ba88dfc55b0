# The Windows program, cross-compiled with mingw-w64 against the toolkit that
# scripts/windows-toolkit unpacks (Qt, QCoro, libmpv, OpenSSL, libqrencode,
# libzip built for Windows). Configure with the toolkit's toolchain file:
#   TK=$(scripts/windows-toolkit)
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=$TK/lib/cmake/mingw64-posix.cmake \
#     -DCMAKE_PREFIX_PATH=$TK -DQT_HOST_PATH=/usr -DCMAKE_BUILD_TYPE=Release
# Builds the platform layer, app.dll in bin/data, vorn_desktop.exe with the
# Qt engine, the DLLs and plugins it ships, and, apart in test-bin, the
# Windows test programs.
get_filename_component(VORN_WINDOWS_TOOLKIT ${CMAKE_TOOLCHAIN_FILE}/../../.. ABSOLUTE)

# A batch of sources has more sections than COFF's 32k.
add_compile_options(-Wa,-mbig-obj)
# app.dll, vorn_platform.dll, vorn_media.dll: the names the loaders look for.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_SHARED_MODULE_PREFIX "")
add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0A00)

find_package(Qt6 6.4 REQUIRED COMPONENTS
  Core Gui Widgets Network Concurrent OpenGL OpenGLWidgets WebSockets Svg)
find_package(QCoro6 0.8 REQUIRED COMPONENTS Core Network WebSockets)
find_package(OpenSSL 3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(ZLIB REQUIRED)
qcoro_enable_coroutines()

# The header-only JSON libraries of the build machine.
set(VORN_HEADER_ONLY_DIR ${CMAKE_BINARY_DIR}/header_only)
include(cmake/HeaderOnlyLinks.cmake)
vorn_link_header_only_libraries(${VORN_HEADER_ONLY_DIR})
add_library(vorn_header_only INTERFACE)
target_include_directories(vorn_header_only SYSTEM INTERFACE ${VORN_HEADER_ONLY_DIR})
add_library(nlohmann_json::nlohmann_json ALIAS vorn_header_only)
add_library(tsl::ordered_map ALIAS vorn_header_only)

include(cmake/UnityBuild.cmake)
include(cmake/BuildSettings.cmake)
include(cmake/PrecompiledHeaders.cmake)

add_subdirectory(src/platform)
add_subdirectory(src/app)
add_subdirectory(src/host/win32 host)

# What the program ships beside vorn_desktop.exe: the toolkit's DLLs and Qt's
# plugins in their sub-folders (Qt looks for them beside the program).
set(VORN_WINDOWS_DLLS
  Qt6Core Qt6Gui Qt6Widgets Qt6Network Qt6OpenGL Qt6OpenGLWidgets Qt6Svg Qt6WebSockets
  Qt6Concurrent libQCoro6Core libQCoro6Network libQCoro6WebSockets
  libmpv-2 avcodec-59 avformat-59 avutil-57 avfilter-8 swscale-6 swresample-4
  libcrypto-3-x64 libssl-3-x64 libqrencode libzip zlib1
  libstdc++-6 libgcc_s_seh-1 libwinpthread-1)
set(VORN_WINDOWS_PLUGINS
  platforms/qwindows styles/qwindowsvistastyle tls/qschannelbackend
  imageformats/qsvg imageformats/qjpeg imageformats/qgif imageformats/qico
  iconengines/qsvgicon)
# Qt's own texts in Chinese (platform/system/qt_translations.h), in
# translations/ beside the program. The toolkit has no catalogues: they are
# data files, taken from Debian's qt6-translations-l10n of the same Qt version
# (scripts/install-deps installs it).
set(VORN_WINDOWS_TRANSLATIONS qtbase_zh_CN)
set(VORN_QT_TRANSLATIONS_DIR /usr/share/qt6/translations CACHE PATH
    "Folder holding Qt's translation catalogues (.qm)")
# Copies the toolkit's DLLs and plugins and Qt's catalogues that the program
# ships into `folder`: bin, and test-bin, whose test programs load the same
# files as the program.
function(vorn_copy_windows_runtime folder)
  foreach(_dll ${VORN_WINDOWS_DLLS})
    file(COPY ${VORN_WINDOWS_TOOLKIT}/bin/${_dll}.dll DESTINATION ${folder})
  endforeach()
  foreach(_plugin ${VORN_WINDOWS_PLUGINS})
    get_filename_component(_folder ${_plugin} DIRECTORY)
    file(COPY ${VORN_WINDOWS_TOOLKIT}/plugins/${_plugin}.dll DESTINATION ${folder}/${_folder})
  endforeach()
  foreach(_catalogue ${VORN_WINDOWS_TRANSLATIONS})
    set(_source ${VORN_QT_TRANSLATIONS_DIR}/${_catalogue}.qm)
    if(EXISTS ${_source})
      file(COPY ${_source} DESTINATION ${folder}/translations)
    else()
      message(WARNING "${_source} is missing (run scripts/install-deps): "
                      "Qt's own texts stay English")
    endif()
  endforeach()
endfunction()
vorn_copy_windows_runtime(${CMAKE_RUNTIME_OUTPUT_DIRECTORY})

if(VORN_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
