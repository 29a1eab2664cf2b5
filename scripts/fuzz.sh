#!/usr/bin/env bash
# Builds the fuzz targets under fuzz/ with clang's libFuzzer and AddressSanitizer and
# runs each for the given number of seconds (default 60). Any finding fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=$top/build-fuzz
[ -f "$top/fuzz/CMakeLists.txt" ] || exit 0
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DKORVAN_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target korvan_fuzzers
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  seeds=$top/fuzz/seeds/${name#fuzz_}
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=0 -detect_leaks=0 \
    "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) 2>&1 | tail -n 3
done
echo "fuzzing done"
