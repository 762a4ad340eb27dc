#!/usr/bin/env bash
# Runs every test program of a build once whole, in a shuffled order, several at a time. ctest runs
# each case in its own process, which hides state that one case leaves behind for the next; this
# run finds it. The seed of a failed run is in its output, so the order can be replayed with
# --gtest_shuffle --gtest_random_seed=N.
#
#   bash tools/test-whole.sh build-asan [PROGRAM...]
#
# PEELORA_TEST_JOBS sets how many programs run at once (default: the number of processors).
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [PROGRAM...]" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=$(cd "$1" && pwd)
shift

programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for file in "$build_dir"/tests/*; do
    if [ -f "$file" ] && [ -x "$file" ]; then
      programs+=("$(basename "$file")")
    fi
  done
fi
if [ ${#programs[@]} -eq 0 ]; then
  echo "test-whole: no test programs in $build_dir/tests" >&2
  exit 1
fi

logs=$(mktemp -d "${TMPDIR:-/tmp}/peelora-whole.XXXXXX")
trap 'rm -rf "$logs"' EXIT

export PEELORA_SOURCE_DIR="$source_dir" PEELORA_BINARY_DIR="$build_dir" logs build_dir
# The programs run from the build folder, as ctest runs them.
run_one() {
  cd "$build_dir"
  if "$build_dir/tests/$1" --gtest_shuffle --gtest_brief=1 >"$logs/$1.log" 2>&1; then
    echo "whole, shuffled: $1 passed"
  else
    touch "$logs/$1.failed"
    echo "whole, shuffled: $1 FAILED"
  fi
}
export -f run_one
printf '%s\n' "${programs[@]}" | xargs -P "${PEELORA_TEST_JOBS:-$(nproc)}" -I{} bash -c 'run_one "$1"' _ {}

failed=0
for program in "${programs[@]}"; do
  if [ -e "$logs/$program.failed" ]; then
    failed=$((failed + 1))
    echo "---- $program (whole, shuffled) ----"
    grep -e 'Randomizing tests' "$logs/$program.log" || true
    tail -n 60 "$logs/$program.log"
  fi
done
if [ "$failed" -gt 0 ]; then
  echo "test-whole: $failed of ${#programs[@]} test programs failed when run whole and shuffled" >&2
  exit 1
fi
echo "test-whole: all ${#programs[@]} test programs passed whole and shuffled"
