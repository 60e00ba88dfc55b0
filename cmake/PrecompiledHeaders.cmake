# Precompiled headers: the standard library, Qt, QCoro and the JSON type are
# parsed once per kind of target instead of once per batch of sources.
#   vorn_precompile_library_headers(<targets...>)  libraries (-fPIC) on vorn_platform
#   vorn_precompile_program_headers(<targets...>)  test programs (-fPIE), GoogleTest
#                                                  and QtTest besides; all in one folder
# Each kind is compiled once, by a target of its own, and the others reuse it:
# GCC takes a precompiled header only where the compile flags match, and -fPIC
# and -fPIE do not. A target whose flags differ still builds, from the headers
# themselves (-Winvalid-pch says so).
option(VORN_PRECOMPILE_HEADERS "Precompile the heavy headers shared by every target" ON)

set(VORN_PCH_COMMON_HEADERS
  <algorithm> <chrono> <cmath> <cstdint> <exception> <functional> <map> <memory>
  <optional> <string> <utility> <vector>
  <QByteArray> <QDateTime> <QDebug> <QDir> <QFile> <QList> <QObject> <QPointer>
  <QString> <QStringList> <QTimer> <QUrl>
  <QColor> <QImage> <QMouseEvent> <QPainter> <QPainterPath>
  <QAbstractButton> <QHBoxLayout> <QLabel> <QPushButton> <QScrollArea> <QStackedWidget>
  <QVBoxLayout> <QWidget>
  <QNetworkReply>
  <qcoro/qcorotask.h>
  [["platform/core/json.h"]])
set(VORN_PCH_PROGRAM_HEADERS ${VORN_PCH_COMMON_HEADERS} <gtest/gtest.h> <QSignalSpy> <QTest>)

# The targets that own the two headers: one empty source each, no link.
function(vorn_add_pch_owner name)
  set(_source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${_source})
    file(WRITE ${_source} "// Owner of a precompiled header; compiles to nothing.\n")
  endif()
  add_library(${name} OBJECT ${_source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  # Imported targets only: a project library here would depend on its own header.
  target_link_libraries(${name} PRIVATE
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network QCoro6::Core
    nlohmann_json::nlohmann_json tsl::ordered_map)
endfunction()

if(VORN_PRECOMPILE_HEADERS)
  vorn_add_pch_owner(vorn_pch_library)
  target_precompile_headers(vorn_pch_library PRIVATE ${VORN_PCH_COMMON_HEADERS})

endif()

# Made in the folder of the test programs: QtTest defines QT_TESTCASE_BUILDDIR
# as the folder of the target, and the header must see the same value.
function(vorn_add_program_pch_owner)
  find_package(GTest REQUIRED)
  vorn_add_pch_owner(vorn_pch_program)
  # Compiled as the programs are: position-independent executable code.
  set_target_properties(vorn_pch_program PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(vorn_pch_program PRIVATE -fPIE)
  target_link_libraries(vorn_pch_program PRIVATE GTest::gtest Qt6::Test)
  target_precompile_headers(vorn_pch_program PRIVATE ${VORN_PCH_PROGRAM_HEADERS})
endfunction()

function(vorn_precompile_library_headers)
  if(VORN_PRECOMPILE_HEADERS)
    foreach(_target ${ARGN})
      target_precompile_headers(${_target} REUSE_FROM vorn_pch_library)
    endforeach()
  endif()
endfunction()

# A program's moc file is mostly empty: loading the header would cost it more
# (seconds) than it saves.
function(vorn_precompile_program_headers)
  if(VORN_PRECOMPILE_HEADERS)
    if(NOT TARGET vorn_pch_program)
      vorn_add_program_pch_owner()
    endif()
    foreach(_target ${ARGN})
      target_precompile_headers(${_target} REUSE_FROM vorn_pch_program)
      get_target_property(_binary_dir ${_target} BINARY_DIR)
      set_source_files_properties(${_binary_dir}/${_target}_autogen/mocs_compilation.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endforeach()
  endif()
endfunction()
