#!/usr/bin/env bash
# Builds the browser version of the game (and peelora-server with its catalogue, when build/ has
# none) and plays one free-play game in it in a phone-sized headless Chromium; screenshots go to
# build-web/browser-test/.
set -euo pipefail
cd "$(dirname "$0")/../.."

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
need=()
for p in chromium python3-websocket; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then need+=("$p"); fi
done
if [ ${#need[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${need[@]}"
fi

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
