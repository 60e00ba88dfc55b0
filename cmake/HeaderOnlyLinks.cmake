# The build machine's header-only JSON libraries (nlohmann, tsl) reached
# through links in FOLDER, so that a cross build can include them without the
# rest of /usr/include.
function(vorn_link_header_only_libraries folder)
  file(MAKE_DIRECTORY ${folder})
  foreach(_library nlohmann tsl)
    if(NOT EXISTS /usr/include/${_library})
      message(FATAL_ERROR "/usr/include/${_library} is missing (scripts/install-deps adds it)")
    endif()
    file(CREATE_LINK /usr/include/${_library} ${folder}/${_library} SYMBOLIC)
  endforeach()
endfunction()
