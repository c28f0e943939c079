# The web build (emcmake cmake): the program as one self-contained page, build-web/blatter.html,
# with the program, the VGA font and the bundled sample inlined.

# Debian's python, which has fontTools, and the IBM VGA 9x16 font of fonts-pc.
find_program(BLATTER_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(BLATTER_VGA_FONT Px_IBM_VGA9.ttf PATHS /usr/share/fonts/pc NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

set(vga_font_source ${CMAKE_BINARY_DIR}/generated/vga_font.cpp)
add_custom_command(
  OUTPUT ${vga_font_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${BLATTER_PYTHON} ${PROJECT_SOURCE_DIR}/web/font_table.py ${BLATTER_VGA_FONT}
          ${PROJECT_SOURCE_DIR}/src/platform/cp437.cpp ${vga_font_source}
  DEPENDS ${PROJECT_SOURCE_DIR}/web/font_table.py ${PROJECT_SOURCE_DIR}/src/platform/cp437.cpp ${BLATTER_VGA_FONT}
  COMMENT "Glyph table from ${BLATTER_VGA_FONT}"
  VERBATIM)
target_sources(blatter_core PRIVATE ${vga_font_source})

# One module per run, made by createBlatter(): every run starts from a clean state.
# ASYNCIFY lets the key loop wait for the page's key events as it waits for a terminal.
target_link_options(blatter PRIVATE
  -sMODULARIZE=1
  -sEXPORT_NAME=createBlatter
  -sENVIRONMENT=web
  -sSINGLE_FILE=1
  -sASYNCIFY=1
  -sEXIT_RUNTIME=1
  -sINITIAL_MEMORY=16777216
  -sALLOW_MEMORY_GROWTH=0
  "-sEXPORTED_FUNCTIONS=_main,_blatter_key_text,_blatter_key_event,_blatter_drag_start,_blatter_drag,_blatter_wheel,_blatter_tap,_blatter_screen_text"
  "-sEXPORTED_RUNTIME_METHODS=FS,stringToUTF8,UTF8ToString"
)

set(page_inputs
  ${PROJECT_SOURCE_DIR}/web/page.html
  ${PROJECT_SOURCE_DIR}/web/page.css
  ${PROJECT_SOURCE_DIR}/web/page.js
  ${PROJECT_SOURCE_DIR}/web/zip.js
  ${PROJECT_SOURCE_DIR}/web/file_list.js
  ${PROJECT_SOURCE_DIR}/web/file_list.css
  ${PROJECT_SOURCE_DIR}/samples/beispiel.txt
)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/blatter.html ${CMAKE_BINARY_DIR}/FONT-NOTICE.txt
  COMMAND ${BLATTER_PYTHON} ${PROJECT_SOURCE_DIR}/web/make_page.py $<TARGET_FILE:blatter>
          ${PROJECT_SOURCE_DIR}/web ${PROJECT_SOURCE_DIR}/samples/beispiel.txt ${CMAKE_BINARY_DIR}/blatter.html
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/FONT-NOTICE.txt ${CMAKE_BINARY_DIR}/FONT-NOTICE.txt
  DEPENDS blatter ${page_inputs} ${PROJECT_SOURCE_DIR}/web/make_page.py ${PROJECT_SOURCE_DIR}/web/FONT-NOTICE.txt
  COMMENT "The page: blatter.html"
  VERBATIM)
add_custom_target(page ALL DEPENDS ${CMAKE_BINARY_DIR}/blatter.html)
