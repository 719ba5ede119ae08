# The browser build's output, ready for any static file server: QT_WEB_OUT (build/web by
# default) gets the page, the script, the WebAssembly, the content and fonts as one preloaded
# package, the web-app manifest, the icons and the service worker.
set(QT_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Folder of the browser build's files")
set(QT_WEB_FONTS "${CMAKE_BINARY_DIR}/fonts")

# Fonts: DejaVu Sans and WenQuanYi Micro Hei, cut down to the characters the game's texts use
# (scripts/web-fonts), so that the page stays small.
file(GLOB_RECURSE QT_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*.xml ${CMAKE_SOURCE_DIR}/content/*.json
     ${CMAKE_SOURCE_DIR}/content/*.lvl)
add_custom_command(OUTPUT ${QT_WEB_FONTS}/DejaVuSans.ttf ${QT_WEB_FONTS}/wqy-microhei.ttf
                   COMMAND ${CMAKE_SOURCE_DIR}/scripts/web-fonts ${CMAKE_SOURCE_DIR}/content ${QT_WEB_FONTS}
                   DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web-fonts ${QT_TEXT_SOURCES} VERBATIM)
add_custom_target(web_fonts DEPENDS ${QT_WEB_FONTS}/DejaVuSans.ttf ${QT_WEB_FONTS}/wqy-microhei.ttf)
add_dependencies(quarterturn web_fonts)

file(GLOB_RECURSE QT_CONTENT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set_target_properties(quarterturn PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${QT_WEB_OUT}" SUFFIX ".js"
                      LINK_DEPENDS "${QT_CONTENT_FILES};${CMAKE_SOURCE_DIR}/web/pre.js;${CMAKE_SOURCE_DIR}/web/sdl_deps.js;${QT_WEB_FONTS}/DejaVuSans.ttf;${QT_WEB_FONTS}/wqy-microhei.ttf")
target_link_options(quarterturn PRIVATE
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${QT_WEB_FONTS}@/fonts"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  -lidbfs.js
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sMAXIMUM_MEMORY=268435456
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=2
  "-sEXPORTED_FUNCTIONS=['_main','_qt_query','_qt_step','_qt_back','_qt_turn','_qt_persisted','_qt_frame_times','_qt_level_store','_qt_import_file']"
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/sdl_deps.js"
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['qt_sdl_audio_deps']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','cwrap','UTF8ToString','FS','IDBFS','addRunDependency','removeRunDependency']")

# The page and what an installed, offline game needs beside the program.
set(QT_WEB_PAGE_FILES index.html manifest.webmanifest sw.js page.js page.css)
foreach(f ${QT_WEB_PAGE_FILES})
  configure_file(${CMAKE_SOURCE_DIR}/web/${f} ${QT_WEB_OUT}/${f} COPYONLY)
endforeach()
foreach(size 48 128 256)
  configure_file(${CMAKE_SOURCE_DIR}/data/icons/quarterturn-${size}.png ${QT_WEB_OUT}/icons/quarterturn-${size}.png COPYONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/data/icons/quarterturn.svg ${QT_WEB_OUT}/icons/quarterturn.svg COPYONLY)
