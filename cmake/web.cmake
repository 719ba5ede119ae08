# The browser build (emcmake cmake -DQT_WEB_DEPS=PREFIX): every C and C++ library comes from the
# prefix that scripts/build-web-deps fills; the header-only ones are copied from their Debian -dev
# packages, since the host's /usr/include as a whole must not be seen by emscripten's compiler.
if(NOT QT_WEB_DEPS OR NOT EXISTS "${QT_WEB_DEPS}/.complete")
  message(FATAL_ERROR "QT_WEB_DEPS must name the prefix that scripts/build-web-deps printed (got \"${QT_WEB_DEPS}\")")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${QT_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${QT_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${QT_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

set(QT_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
foreach(dir glm nlohmann CLI)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps")
  endif()
  file(COPY "/usr/include/${dir}" DESTINATION "${QT_HOST_HEADERS}")
endforeach()
foreach(target glm::glm nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${QT_HOST_HEADERS}")
endforeach()
# GLM's own configuration may not ask for the compiler's intrinsics.
set_property(TARGET glm::glm PROPERTY INTERFACE_COMPILE_DEFINITIONS GLM_FORCE_PURE)

# SDL2 and its image, font and mixer libraries (static; their pkg-config files are not installed
# for emscripten), with FreeType under SDL2_ttf.
add_library(PkgConfig::SDL INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${QT_WEB_DEPS}/include;${QT_WEB_DEPS}/include/SDL2")
foreach(lib SDL2_image SDL2_ttf SDL2_mixer SDL2 freetype)
  if(NOT EXISTS "${QT_WEB_DEPS}/lib/lib${lib}.a")
    message(FATAL_ERROR "${QT_WEB_DEPS}/lib/lib${lib}.a is missing: run scripts/build-web-deps again")
  endif()
  set_property(TARGET PkgConfig::SDL APPEND PROPERTY INTERFACE_LINK_LIBRARIES "${QT_WEB_DEPS}/lib/lib${lib}.a")
endforeach()

# The game catches exceptions (number parsing, files): emscripten turns that off by default.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# -O2, not the Release default -O3, for the compile and the one link (no LTO): -O3's longer
# optimisation passes, wasm-opt's among them, cost CI minutes on two cores.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
