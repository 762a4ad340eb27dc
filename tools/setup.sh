#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Peelora need.
# Idempotent: packages already present are skipped, and the package lists are refreshed at most once.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config ccache
  # engine front end
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  # platform and backend
  libcli11-dev libcurl4-openssl-dev nlohmann-json3-dev libsqlite3-dev sqlite3 libboost-dev libpqxx-dev libpq-dev uuid-dev libicu-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev postgresql wrk redis-server redis-tools xvfb
  # assets
  sox libsox-fmt-all librsvg2-bin nodejs fonts-comic-neue
)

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
