# Fails when JSON text is turned into a value anywhere but the one reader
# (vorn::parseJson / tryParseJson in src/platform/core/json_parse.cpp): the
# library's own parsers have no nesting limit, and a value nested deep enough
# overflows the stack when it is copied, compared or written.
#
#   cmake -DROOTS=<dir;dir> -DREADER=<file> [-DEXPECTED=<count>] -P CheckJsonParseSites.cmake
#
# ROOTS are searched for C++ sources; READER is the one file allowed to call the
# library's parser. EXPECTED (default 0) is the number of offending lines there
# must be, for the check's own test.
if(NOT DEFINED EXPECTED)
  set(EXPECTED 0)
endif()

# Json::parse, vorn::Json::parse, nlohmann::json::parse, ordered_json::parse,
# basic_json<...>::parse, the SAX and binary-format readers, and "..."_json.
set(_library_reader "[Jj]son[A-Za-z0-9_]*(<[^;]*>)?[ \t]*::[ \t]*(parse|sax_parse|from_cbor|from_msgpack|from_ubjson|from_bjdata|from_bson)[ \t]*\\(")
set(_literal "\"_json([^A-Za-z0-9_]|$)")
set(_detail_parser "nlohmann::detail::parser")

set(_found 0)
foreach(_root IN LISTS ROOTS)
  file(GLOB_RECURSE _sources "${_root}/*.cpp" "${_root}/*.cc" "${_root}/*.h" "${_root}/*.hpp")
  foreach(_source IN LISTS _sources)
    if(_source STREQUAL READER)
      continue()
    endif()
    file(STRINGS "${_source}" _lines REGEX "${_library_reader}|${_literal}|${_detail_parser}")
    foreach(_line IN LISTS _lines)
      math(EXPR _found "${_found} + 1")
      string(STRIP "${_line}" _line)
      message("${_source}: ${_line}")
    endforeach()
  endforeach()
endforeach()

if(NOT _found EQUAL EXPECTED)
  message(FATAL_ERROR
    "${_found} direct JSON parse(s) outside ${READER} (expected ${EXPECTED}): "
    "read outside text with vorn::parseJson or vorn::tryParseJson")
endif()
message(STATUS "JSON parse sites: ${_found} outside the reader, as expected")
