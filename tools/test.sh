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

# Jobs that run beside the rest, each with its own log: the browser build (its libraries from
# source the first time) mostly waits on single-threaded configure scripts, and the fuzz targets'
# short bounded run (a regression in the parsers shows here) needs few processors, so both run
# beside the sanitizer build instead of before it. Every package is installed by now, so nothing
# here needs apt while they run.
declare -A job_pids job_logs
start_job() {
  local name=$1 log=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  setsid "$@" >"$log" 2>&1 &
  job_pids[$name]=$!
  job_logs[$name]=$log
}
finish_job() {
  local name=$1
  local pid=${job_pids[$name]}
  unset 'job_pids[$name]'
  if ! wait "$pid"; then
    tail -n 60 "${job_logs[$name]}" >&2
    echo "test.sh: $name failed, see ${job_logs[$name]}" >&2
    return 1
  fi
  echo "test.sh: $name passed"
}
# A failure further on stops the jobs still running, with everything they started.
trap 'for pid in "${job_pids[@]}"; do kill -- -"$pid" 2>/dev/null || true; done' EXIT
start_job web-build build-web/build.log bash tools/web/build.sh
# Four compilers for the fuzz build beside the sanitizer build's, so that both fit in memory.
start_job fuzz build-fuzz/fuzz.log env CMAKE_BUILD_PARALLEL_LEVEL=4 bash tools/fuzz.sh 20
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPEELORA_SANITIZE=ON -DPEELORA_BENCH=OFF
cmake --build build-asan
cmake --build build-asan --target catalogue

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
# The PostgreSQL tests fail instead of skipping when they find no server.
export PEELORA_TEST_REQUIRE_POSTGRES=1
# The fuzz run ends before the tests start, so that they have every processor.
finish_job fuzz
bash tools/with-postgres.sh bash -c 'ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 300 &&
  bash tools/test-whole.sh build-asan'
# Three end-to-end runs side by side, each against a server of its own on a free port: a short
# soak (ten demo games against this build's server, killed twice while they play; the hundred
# games with a long outage take minutes and are run by hand: bash tools/soak.sh), the operator
# console in a headless Chromium with seeded data, and the browser build played in a headless
# Chromium.
start_job soak build-asan/soak.log bash tools/soak.sh --games 10 --kills 2 --outage 0 --build build-asan
start_job console-test build-asan/console-test.log \
  /usr/bin/python3 tools/web/console_test.py build-asan/peelora-server build-asan/catalogue/catalogue.json build-asan/console-test
failed=0
finish_job web-build || failed=1
if [ "$failed" = 0 ]; then
  start_job web-test build-web/test.log env PEELORA_SERVER=build-asan/peelora-server \
    PEELORA_CATALOGUE=build-asan/catalogue/catalogue.json bash tools/web/test.sh
  finish_job web-test || failed=1
fi
finish_job soak || failed=1
finish_job console-test || failed=1
exit "$failed"
