#!/usr/bin/env bash
# Builds the fuzz targets under fuzz/ with clang's libFuzzer and the sanitizers named by
# KORVAN_FUZZ_SANITIZERS (default address) and runs each for the given number of seconds
# (default 60). Any finding fails the run, and so does an input that takes longer than
# the target's time limit.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
sanitizers=${KORVAN_FUZZ_SANITIZERS:-address}
build=$top/build-fuzz${sanitizers:+-${sanitizers//,/-}}
[ -f "$top/fuzz/CMakeLists.txt" ] || exit 0
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DKORVAN_FUZZ=ON \
  -DKORVAN_FUZZ_SANITIZERS="$sanitizers" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target korvan_fuzzers
# Seconds one input may take under the sanitizers, per target (a picture draws in a few
# milliseconds); the others get 30, so that a hang is a finding rather than a stalled run.
declare -A timeout=([fuzz_pict]=5)
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  seeds=$top/fuzz/seeds/${name#fuzz_}
  limit=${timeout[$name]:-30}
  echo "fuzzing $name for ${seconds}s with $sanitizers"
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$target" -max_total_time="$seconds" -print_final_stats=0 -detect_leaks=0 \
    ${limit:+-timeout=$limit} "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) 2>&1 | tail -n 3
done
echo "fuzzing done"
