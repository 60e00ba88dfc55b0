# The faces that draw the four font family choices, taken from Debian's font
# packages (scripts/install-deps installs them) into data/fonts beside the
# application library, so that a user's machine needs none of them installed.
# The program registers them when a choice first needs them
# (src/app/theme/bundled_fonts.cpp). Regular, medium, semi-bold and bold only:
# heavier design weights are drawn emboldened.
set(VORN_FONT_SOURCE_DIR /usr/share/fonts CACHE PATH
    "Folder holding the files of the Debian font packages")
set(VORN_BUNDLED_FONT_FILES
  # WenQuanYi Micro Hei (Apache-2.0 or GPL-3 with font exception): Chinese sans
  truetype/wqy/wqy-microhei.ttc
  # Inter (OFL-1.1): Latin sans
  opentype/inter/Inter-Regular.otf
  opentype/inter/Inter-Medium.otf
  opentype/inter/Inter-SemiBold.otf
  opentype/inter/Inter-Bold.otf
  # LXGW WenKai (OFL-1.1): kai face, Chinese and Latin
  truetype/lxgw-wenkai/LXGWWenKai-Regular.ttf
  # Quicksand (OFL-1.1): rounded Latin
  truetype/quicksand/Quicksand-Regular.ttf
  truetype/quicksand/Quicksand-Medium.ttf
  truetype/quicksand/Quicksand-Bold.ttf)

function(vorn_copy_bundled_fonts data_folder)
  foreach(_font ${VORN_BUNDLED_FONT_FILES})
    set(_source ${VORN_FONT_SOURCE_DIR}/${_font})
    if(EXISTS ${_source})
      file(COPY ${_source} DESTINATION ${data_folder}/fonts)
    else()
      message(WARNING "Font ${_source} is missing (run scripts/install-deps): "
                      "its family choice draws the default font")
    endif()
  endforeach()
endfunction()
