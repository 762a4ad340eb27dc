#!/usr/bin/env bash
# Builds and runs the game's benchmarks of docs/bench.md one after another, in build/ (configured by
# tools/play.sh once the test packages are installed). Extra arguments go to every benchmark,
# e.g. --benchmark_filter=Frame/MainMenu.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --build build --target peelora_frame_bench peelora_sdl_bench peelora_rounds_bench peelora_engine_bench
build/bench/peelora_frame_bench "$@"
build/bench/peelora_sdl_bench "$@"
build/bench/peelora_rounds_bench "$@"
build/bench/peelora_engine_bench "$@"
