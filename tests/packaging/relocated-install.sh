#!/usr/bin/env bash
# An install works wherever it is moved to: `cmake --install` into a temporary prefix, the prefix
# moved, then the game (headless, 30 frames, a screenshot) and the backend run from there and find
# their assets, catalogue and console pages relative to themselves.
# usage: relocated-install.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
build="$(cd "$1" && pwd)"
[ -f "$build/catalogue/catalogue.json" ] || fail "build the catalogue first: cmake --build $build --target catalogue"

cmake --install "$build" --prefix "$scratch/first" >/dev/null
mv "$scratch/first" "$scratch/moved"
prefix="$scratch/moved"
[ -x "$prefix/bin/peelora" ] && [ -x "$prefix/bin/peelora-server" ] || fail "the programs are not in bin/"
[ ! -e "$prefix/etc" ] || fail "a plain install wrote system files"

# Nothing may point back at the build: run from elsewhere, without the environment's overrides.
cd "$scratch"
unset PEELORA_ASSETS PEELORA_CATALOGUE
[[ "$("$prefix/bin/peelora" --version)" =~ ^peelora\ [0-9.]+$ ]] || fail "peelora --version"
"$prefix/bin/peelora" --headless --frames 30 --screenshot "$scratch/shot.png" --data-dir "$scratch/data" \
  >"$scratch/game.log" 2>&1 || { cat "$scratch/game.log" >&2; fail "the moved game did not run"; }
[ -s "$scratch/shot.png" ] || fail "no screenshot"
grep -q "font: $prefix/share/peelora/assets/fonts/" "$scratch/game.log" || fail "the font does not come from the moved install"
grep -q "catalogue: [1-9][0-9]* added" "$scratch/game.log" || fail "the embedded backend did not import the moved catalogue"

start_server "$prefix/bin/peelora-server" --listen 127.0.0.1:0 --db "sqlite:$scratch/server.db" \
  --catalogue "$prefix/share/peelora-server/catalogue/catalogue.json"
[ "$(http_status "$server_url/healthz")" = 200 ] || fail "/healthz"
picture="$(grep -m1 -o '"url": *"[^"]*"' "$prefix/share/peelora-server/catalogue/catalogue.json" |
  sed 's/.*"\([^"]*\)"$/\1/')"
[ "$(http_status "$server_url/pictures/$picture")" = 200 ] || fail "a bundled picture is not served"
[ "$(http_status "$server_url/console/js/main.js")" = 200 ] || fail "the console's pages are not served from the moved install"
stop_server
echo "relocated install: ok"
