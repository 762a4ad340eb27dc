#!/usr/bin/env bash
# Installs the Debian 12 packages Peelora needs, per purpose:
#   bash tools/setup.sh           play: build the game and the backend, build the picture catalogue
#   bash tools/setup.sh test      and run the tests and benchmarks (GoogleTest, Google Benchmark,
#                                 PostgreSQL, Redis, wrk) and check the packages (lintian, the
#                                 desktop-file and AppStream validators)
#   bash tools/setup.sh assets    and redraw the bundled sounds and icons (sox, rsvg-convert, the font)
#   bash tools/setup.sh web       and build the game for the browser and test it there (emscripten,
#                                 dpkg-dev for the libraries' source packages, chromium); test has it too
# Idempotent: packages already present are skipped. Services that come with newly installed
# packages (PostgreSQL, Redis) are stopped and not left enabled at boot: the tests start their own.
set -euo pipefail

purpose="${1:-play}"
play=(
  # build
  cmake ninja-build g++ pkg-config ccache
  # game and backend libraries
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev
  libcli11-dev libcurl4-openssl-dev nlohmann-json3-dev libsqlite3-dev libboost-dev libpqxx-dev libpq-dev libicu-dev
  # the picture catalogue
  nodejs librsvg2-bin
  # the charts of the backend's operator console, served by peelora-server
  libjs-chart.js
)
test=(
  libgtest-dev libgmock-dev libbenchmark-dev sqlite3 postgresql redis-server redis-tools wrk curl file xvfb
  dpkg-dev lintian desktop-file-utils appstream
  # the console's browser test runs the server a week back in time to seed last week
  libfaketime
  # fuzzing (tools/fuzz.sh): clang and its libFuzzer runtime
  clang libclang-rt-14-dev
)
assets=(sox libsox-fmt-all librsvg2-bin fonts-comic-neue)
web=(emscripten dpkg-dev chromium python3-websocket)
services=(postgresql redis-server)

case "$purpose" in
  play) packages=("${play[@]}") ;;
  test) packages=("${play[@]}" "${test[@]}" "${web[@]}") ;;
  web) packages=("${play[@]}" "${web[@]}") ;;
  assets) packages=("${play[@]}" "${assets[@]}") ;;
  *) echo "usage: bash tools/setup.sh [play | test | assets | web]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
echo "installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

# Only the services this run brought in: one the machine had before is left as it was.
for service in "${services[@]}"; do
  if [[ " ${missing[*]} " == *" $service "* ]]; then
    if [ -d /run/systemd/system ]; then
      "${sudo_cmd[@]}" systemctl disable --now "$service" >/dev/null 2>&1 || true
    else
      "${sudo_cmd[@]}" service "$service" stop >/dev/null 2>&1 || true
      "${sudo_cmd[@]}" systemctl disable "$service" >/dev/null 2>&1 || true
      "${sudo_cmd[@]}" update-rc.d "$service" disable >/dev/null 2>&1 || true
    fi
  fi
done
