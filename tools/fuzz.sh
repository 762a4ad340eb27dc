#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) into build-fuzz/ and runs them side by side for a set time, each
# on its seed corpus in tests/fuzz/corpus/ plus what earlier runs found (build-fuzz/fuzz-corpus/).
# A crash, a sanitizer report, a leak, an input slower than 30 s or a run past 2 GiB fails; the
# input that did it is kept in build-fuzz/fuzz-findings/TARGET/ and replays with
# `build-fuzz/fuzz/TARGET FILE`.
#
#   bash tools/fuzz.sh [SECONDS] [TARGET...]    (default: 60 seconds, every target)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_http_request fuzz_record_reader fuzz_image_decoder fuzz_catalogue_manifest)
fi

bash tools/setup.sh test
export CCACHE_BASEDIR=$PWD
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEELORA_FUZZ=ON \
  -DPEELORA_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]}"

export ASAN_OPTIONS=abort_on_error=1
# SDL keeps small allocations of its own between calls (per-thread error text and the like), which
# the leak check of each input would count; see the file.
export LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  mkdir -p "build-fuzz/fuzz-corpus/$name" "build-fuzz/fuzz-findings/$name"
  options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="build-fuzz/fuzz-findings/$name/")
  # The server keeps connections, caches and the store's pages between inputs, so memory held
  # across one input is no leak; leaks still show in the other targets.
  [ "$name" = http_request ] && options+=(-detect_leaks=0 -max_len=20000)
  "build-fuzz/fuzz/$target" "${options[@]}" "build-fuzz/fuzz-corpus/$name" "tests/fuzz/corpus/$name" \
    >"build-fuzz/fuzz-findings/$name.log" 2>&1 &
  pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
  if ! wait "${pids[$i]}"; then
    failed+=("${targets[$i]}")
    echo "fuzz.sh: ${targets[$i]} failed; the end of its log:" >&2
    tail -n 40 "build-fuzz/fuzz-findings/${targets[$i]#fuzz_}.log" >&2
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: failing targets: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: ${#targets[@]} targets ran ${seconds} s each without a finding"
