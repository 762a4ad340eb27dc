#!/usr/bin/env bash
# Builds the C libraries that the browser build links (zlib, libpng, SDL2, FreeType, SDL2_ttf,
# SDL2_image and SDL2_mixer) for WebAssembly with Debian's emscripten, from Debian's own source packages, once,
# into a cache folder outside the source tree ($PEELORA_WEB_DEPS, default
# ~/.cache/peelora-web). A later run finds the finished prefix and does nothing. Each library
# builds with $CMAKE_BUILD_PARALLEL_LEVEL jobs where that is set, else on every core.
#
# PNG and JPEG decoding come from the stb_image copy inside SDL2_image's sources, and Ogg Vorbis
# from the stb_vorbis copy inside SDL2_mixer's; libpng (with zlib) writes the screenshots.
# Emscripten's own "ports" download from the internet and are never used.
set -euo pipefail

cache=${PEELORA_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/peelora-web}
prefix="$cache/prefix"
stamp="$prefix/.complete-3"
if [ -f "$stamp" ]; then
  echo "web dependencies ready in $prefix"
  exit 0
fi

bash "$(dirname "$0")/../setup.sh" web
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# apt-get source needs deb-src entries for the archive the machine already uses.
if ! apt-get source --print-uris -q libsdl2 >/dev/null 2>&1; then
  list=/etc/apt/sources.list.d/debian.sources
  if [ ! -f "$list" ]; then
    echo "build-deps: no $list to copy deb-src entries from; add deb-src lines for your archive" >&2
    exit 1
  fi
  sed 's/^Types: deb$/Types: deb-src/' "$list" | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/peelora-deb-src.sources >/dev/null
  "${sudo_cmd[@]}" apt-get update -q
fi

# Optimised builds need Debian's node-acorn, which emscripten's optimizer finds on NODE_PATH.
export NODE_PATH=/usr/share/nodejs
mkdir -p "$cache/src" "$prefix"
cd "$cache/src"

# Unpacks the source package $1 (once) and prints its folder. The newest version listed is tried
# first; a mirror may list a security update whose files it does not hold, so older ones follow.
source_dir() {
  local pkg=$1 dir version
  dir=$(ls -d "$pkg"-[0-9]*/ 2>/dev/null | head -n 1 || true)
  if [ -z "$dir" ]; then
    for version in $(apt-cache showsrc "$pkg" | awk '/^Version:/ {print $2}' | sort -r -V); do
      if apt-get source -q "$pkg=$version" >/dev/null 2>&1; then break; fi
    done
    dir=$(ls -d "$pkg"-[0-9]*/ | head -n 1)
  fi
  echo "$cache/src/${dir%/}"
}

# Configures, builds and installs one CMake project for WebAssembly into the prefix.
build() {
  local name=$1 dir=$2
  shift 2
  echo "== $name"
  emcmake cmake -S "$dir" -B "$cache/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/build-$name.log" 2>&1 || { tail -n 40 "$cache/build-$name.log" >&2; exit 1; }
  cmake --build "$cache/build/$name" >>"$cache/build-$name.log" 2>&1 || { tail -n 40 "$cache/build-$name.log" >&2; exit 1; }
  cmake --install "$cache/build/$name" >>"$cache/build-$name.log" 2>&1 || { tail -n 40 "$cache/build-$name.log" >&2; exit 1; }
}

# zlib with its own configure: Debian's copy leaves out the Windows files its CMake build names.
echo "== zlib"
(cd "$(source_dir zlib)" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" install) \
  >"$cache/build-zlib.log" 2>&1 || { tail -n 40 "$cache/build-zlib.log" >&2; exit 1; }
build libpng "$(source_dir libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT="$prefix"
build sdl2 "$(source_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build freetype "$(source_dir freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_ZLIB=OFF -DFT_REQUIRE_ZLIB=ON \
  -DZLIB_ROOT="$prefix" -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_BROTLI=ON
build sdl2-ttf "$(source_dir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
build sdl2-image "$(source_dir libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF
build sdl2-mixer "$(source_dir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF

touch "$stamp"
echo "web dependencies ready in $prefix"
