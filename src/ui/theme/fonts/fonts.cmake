# The fonts embedded in the UI library: the Manrope faces and Material Icons, copied from the
# packages scripts/setup.sh installs (fonts-manrope, fonts-material-design-icons-iconfont),
# with their licences from this folder. Elsewhere (Windows) point the two folders at copies.
set(SOLVENDARA_MANROPE_DIR "/usr/share/fonts/truetype/manrope" CACHE PATH "Folder of the Manrope .ttf files")
set(SOLVENDARA_ICON_FONT_DIR "/usr/share/fonts/truetype/material-design-icons-iconfont" CACHE PATH "Folder of MaterialIcons-Regular.ttf")

set(_font_out ${CMAKE_CURRENT_BINARY_DIR}/embedded_fonts)
set(_font_sources "")
set(_font_files "")
foreach(face Regular Medium SemiBold Bold ExtraBold)
  list(APPEND _font_sources ${SOLVENDARA_MANROPE_DIR}/Manrope-${face}.ttf)
endforeach()
list(APPEND _font_sources ${SOLVENDARA_ICON_FONT_DIR}/MaterialIcons-Regular.ttf
  ${CMAKE_CURRENT_LIST_DIR}/Manrope-OFL.txt ${CMAKE_CURRENT_LIST_DIR}/MaterialIcons-LICENSE.txt)
foreach(src IN LISTS _font_sources)
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "Missing ${src}: install the font packages with 'bash scripts/setup.sh deps' "
                        "or set SOLVENDARA_MANROPE_DIR / SOLVENDARA_ICON_FONT_DIR")
  endif()
  get_filename_component(name ${src} NAME)
  configure_file(${src} ${_font_out}/${name} COPYONLY)
  list(APPEND _font_files ${_font_out}/${name})
endforeach()

qt_add_resources(solvendara_ui "solvendara_fonts" PREFIX "/Solvendara/fonts" BASE ${_font_out} FILES ${_font_files})
