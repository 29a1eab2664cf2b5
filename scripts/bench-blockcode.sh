#!/usr/bin/env bash
# Block-code speed in one run, interpreted and translated to host code side by side: the
# tank model's steps, the real loop against the same loop in C++, entries into a handler,
# the first run of fresh code (what translating costs), and chains of Add blocks. Builds
# the benchmark programs in build/ (Release, or what build/ was configured with) and runs
# each pinned to one core when taskset is there. Not part of the CI run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVAN_BUILD:-$top/build}
steps=${1:-1000000}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target bench_tank bench_vorl bench_machine bench_adders >/dev/null
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$(( $(nproc) - 1 ))")
run() { "${pin[@]}" "$@"; }
gbench() { run "$build/bench/$1" --benchmark_filter="$2" 2>/dev/null | grep -E '^BM_' | sed -E 's/ +/ /g'; }

echo "== tank model, $steps steps (goal: under 1.0 us a step)"
run "$build/bench/bench_tank" "$steps"
echo "== the real loop against C++ (goal: under 5 times)"
loop=$(gbench bench_vorl 'RealLoop')
echo "$loop"
echo "$loop" | awk '/VorlRealLoop/ {match($0, /ns\/iteration=[0-9.]+/); v = substr($0, RSTART + 13, RLENGTH - 13)}
                    /CppRealLoop/ {match($0, /ns\/iteration=[0-9.]+/); c = substr($0, RSTART + 13, RLENGTH - 13)}
                    END {if (c > 0) printf "translated Vorl loop: %.1f times the C++ loop\n", v / c}'
echo "== entries into an empty handler, and the first run of fresh code"
gbench bench_machine 'HandlerEntry|FirstRun'
echo "== chains of Add blocks (goal: over 20 million calls a second)"
run "$build/bench/bench_adders"
