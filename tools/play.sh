#!/usr/bin/env bash
# Installs what is needed, builds the game into build/ and starts it with its embedded backend.
# Extra arguments go to the game (e.g. --headless --frames 60 --screenshot out.png).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
bash tools/catalogue/install.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
cmake --build build --target catalogue
exec build/peelora "$@"
