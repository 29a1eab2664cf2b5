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
# -O1 and line tables are what a sanitizer's report needs, and build a third faster than
# the main build's -O2 -g.
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DKORVAN_FUZZ=ON \
  -DKORVAN_FUZZ_SANITIZERS="$sanitizers" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" >/dev/null
cmake --build "$build" --parallel "${KORVAN_JOBS:-$(nproc)}" --target korvan_fuzzers
# Seconds one input may take under the sanitizers, per target (a picture draws in a few
# milliseconds); the others get 30, so that a hang is a finding rather than a stalled run.
# fuzz_model_window and fuzz_library_window open their input in the program's window, draw
# it at several zooms, select everything, print it to a PDF file and save it again: an input
# costs them a few seconds of processor time, which passes 30 seconds on a machine loaded
# four times over, so they get 120.
declare -A timeout=([fuzz_pict]=5 [fuzz_model_window]=120 [fuzz_library_window]=120)
# One target per core (or KORVAN_JOBS of them) at a time, each for its full time; a
# target's output is shown when it ends, so that the reports of targets running together
# do not interleave.
slots=${KORVAN_JOBS:-$(nproc)}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
fuzz_one() {
  local target=$1 name corpus seeds limit log status=0
  name=$(basename "$target")
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  seeds=$top/fuzz/seeds/${name#fuzz_}
  limit=${timeout[$name]:-30}
  log=$logs/$name.log
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$target" -max_total_time="$seconds" -print_final_stats=0 -detect_leaks=0 \
    ${limit:+-timeout=$limit} "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) >"$log" 2>&1 || status=$?
  echo "fuzzed $name for ${seconds}s with $sanitizers"
  if (( status )); then tail -n 80 "$log"; else tail -n 3 "$log"; fi
  return $status
}
failed=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  while (( $(jobs -rp | wc -l) >= slots )); do wait -n || failed=1; done
  fuzz_one "$target" &
done
while (( $(jobs -rp | wc -l) > 0 )); do wait -n || failed=1; done
if (( failed )); then
  echo "fuzzing found a fault (its report is above)" >&2
  exit 1
fi
echo "fuzzing done"
