#!/usr/bin/env bash
# Builds the browser version of the game (and peelora-server with its catalogue, when build/ has
# none) and plays one free-play game in it in a phone-sized headless Chromium; screenshots go to
# build-web/browser-test/.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/setup.sh web
bash tools/web/build.sh
server=${PEELORA_SERVER:-build/peelora-server}
catalogue=${PEELORA_CATALOGUE:-build/catalogue/catalogue.json}
if [ ! -x "$server" ] || [ ! -f "$catalogue" ]; then
  bash tools/catalogue/install.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target peelora-server catalogue
fi
# Debian's python, which has python3-websocket.
/usr/bin/python3 tools/web/browser_test.py "$server" build-web/site "$catalogue" build-web/browser-test
