#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (the benchmarks are built by play.sh, not here), starts a throwaway PostgreSQL
# cluster on loopback and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPEELORA_SANITIZE=ON -DPEELORA_BENCH=OFF
cmake --build build-asan

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
bash tools/with-postgres.sh ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 300
