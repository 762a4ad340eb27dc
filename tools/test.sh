#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (the benchmarks are built by play.sh, not here), starts a throwaway PostgreSQL
# cluster on loopback and runs every test: each case in its own process (ctest), then every test
# program once whole in a shuffled order (tools/test-whole.sh). A PostgreSQL that does not start
# or a missing node is a failure, not a run with those tests left out.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh test
for tool in node rsvg-convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "test.sh: $tool is missing, so the catalogue builder's tests cannot run (bash tools/setup.sh test installs it)" >&2
    exit 1
  fi
done
# The packaging tests install the catalogue with the programs; it is built from the pinned artwork.
bash tools/catalogue/install.sh

# The browser build (its libraries from source the first time) mostly waits on single-threaded
# configure scripts, so it runs beside the sanitizer build instead of after it. Every package is
# installed by now, so nothing else here needs apt while it runs.
mkdir -p build-web
setsid bash tools/web/build.sh >build-web/build.log 2>&1 &
web_build=$!
# A failure further on stops the browser build too, with everything it started.
trap 'kill -- -"$web_build" 2>/dev/null || true' EXIT
web_build_done() {
  if ! wait "$web_build"; then
    tail -n 60 build-web/build.log >&2
    echo "test.sh: the browser build failed, see build-web/build.log" >&2
    return 1
  fi
}
# The fuzz targets first, for a short bounded time, so that a regression in the parsers shows here.
bash tools/fuzz.sh 20
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPEELORA_SANITIZE=ON -DPEELORA_BENCH=OFF
cmake --build build-asan
cmake --build build-asan --target catalogue

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
# The PostgreSQL tests fail instead of skipping when they find no server.
export PEELORA_TEST_REQUIRE_POSTGRES=1
bash tools/with-postgres.sh bash -c 'ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 300 &&
  bash tools/test-whole.sh build-asan'
# A short soak: ten demo games against this build's server, killed twice while they play (the
# hundred games with a long outage take minutes and are run by hand: bash tools/soak.sh).
bash tools/soak.sh --games 10 --kills 2 --outage 0 --build build-asan
# The browser build, played in a headless Chromium against this build's server.
web_build_done
PEELORA_SERVER=build-asan/peelora-server PEELORA_CATALOGUE=build-asan/catalogue/catalogue.json bash tools/web/test.sh
# The operator console in a headless Chromium against this build's server, with seeded data.
/usr/bin/python3 tools/web/console_test.py build-asan/peelora-server build-asan/catalogue/catalogue.json build-asan/console-test
