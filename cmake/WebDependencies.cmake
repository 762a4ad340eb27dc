# The browser build's libraries: SDL2, SDL2_image, SDL2_ttf and SDL2_mixer built for WebAssembly
# by tools/web/build-deps.sh into its prefix (on CMAKE_PREFIX_PATH), under the names the rest of
# the build uses for Debian's packages. nlohmann-json and CLI11 are header-only: their Debian
# headers are used through a folder that holds only them, so no other host header can shadow
# emscripten's own.
find_package(SDL2 CONFIG REQUIRED)
# libpng writes the screenshots. SDL2_image decodes PNG and JPEG with its own stb_image, yet its
# package file still asks for libjpeg; an empty target of its name answers that.
find_package(PNG REQUIRED)
add_library(PkgConfig::PNG INTERFACE IMPORTED)
target_link_libraries(PkgConfig::PNG INTERFACE PNG::PNG)
add_library(JPEG::JPEG INTERFACE IMPORTED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)

foreach(pair "SDL2;SDL2::SDL2-static" "SDL2_IMAGE;SDL2_image::SDL2_image-static" "SDL2_TTF;SDL2_ttf::SDL2_ttf-static"
             "SDL2_MIXER;SDL2_mixer::SDL2_mixer-static")
  list(GET pair 0 name)
  list(GET pair 1 target)
  add_library(PkgConfig::${name} INTERFACE IMPORTED)
  target_link_libraries(PkgConfig::${name} INTERFACE ${target})
endforeach()

set(PEELORA_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${PEELORA_HOST_HEADERS})
foreach(pair "nlohmann;nlohmann_json::nlohmann_json" "CLI;CLI11::CLI11")
  list(GET pair 0 folder)
  list(GET pair 1 target)
  file(CREATE_LINK /usr/include/${folder} ${PEELORA_HOST_HEADERS}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED)
  target_include_directories(${target} SYSTEM INTERFACE ${PEELORA_HOST_HEADERS})
endforeach()

add_library(Threads::Threads INTERFACE IMPORTED)
