#!/usr/bin/env bash
# Builds the browser version of the game into build-web/ and puts the site that peelora-server
# serves at /play/ into build-web/site/ (serve it with `peelora-server --web-root build-web/site`):
# index.html, the script, the WebAssembly and the packaged assets under names that carry their
# content's hash, each with a gzip twin. The libraries come from tools/web/build-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/web/build-deps.sh
prefix=${PEELORA_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/peelora-web}/prefix
# Emscripten's optimizer needs Debian's node-acorn.
export NODE_PATH=/usr/share/nodejs

emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
cmake --build build-web --target peelora

site=build-web/site
rm -rf "$site"
mkdir -p "$site"
declare -A names
for file in build-web/peelora.js build-web/peelora.wasm build-web/peelora.data src/platform/web/style.css; do
  base=$(basename "$file")
  hash=$(sha256sum "$file" | cut -c1-12)
  hashed="${base%.*}-$hash.${base##*.}"
  cp "$file" "$site/$hashed"
  names[$base]=$hashed
done
files=$(printf '{"peelora.wasm": "%s", "peelora.data": "%s"}' "${names[peelora.wasm]}" "${names[peelora.data]}")
sed "s|@FILES@|$files|" src/platform/web/boot.js >build-web/boot.js
boot_hash=$(sha256sum build-web/boot.js | cut -c1-12)
cp build-web/boot.js "$site/boot-$boot_hash.js"
sed -e "s|@STYLE@|${names[style.css]}|" -e "s|@BOOT@|boot-$boot_hash.js|" -e "s|@GAME@|${names[peelora.js]}|" \
  src/platform/web/index.html >"$site/index.html"
for file in "$site"/*; do
  gzip -9 -n -k "$file"
done
echo "web build ready in $site"
