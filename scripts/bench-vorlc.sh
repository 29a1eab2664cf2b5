#!/usr/bin/env bash
# How long vorlc takes to compile the sample library (goal: under 0.2 s), with the same
# arguments as the build's own command for Sample.lik: the best wall-clock and CPU time of
# RUNS runs, each pinned to one core when taskset is there. Given another vorlc (say one
# built from an earlier checkout), it runs both in turn and prints them side by side.
# Builds vorlc in build/ (Release, or what build/ was configured with). Not part of the
# CI run.
#   usage: scripts/bench-vorlc.sh [OTHER_VORLC] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVAN_BUILD:-$top/build}
other=${1:-}
runs=${2:-10}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target vorlc korvan_resources >/dev/null

# The build's command for the sample library, less the library it writes.
command=$(ninja -C "$build" -t commands Sample.lik | tail -1)
arguments=${command#*"$build/tools/vorlc/vorlc $build/Sample.lik "}
arguments=${arguments%% && *}
eval "set -- $arguments"

pin=()
command -v taskset >/dev/null && pin=(taskset -c "$(( $(nproc) - 1 ))")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

programs=("$build/tools/vorlc/vorlc")
[ -n "$other" ] && programs+=("$other")
declare -A wall cpu
for p in "${programs[@]}"; do wall[$p]=999; cpu[$p]=999; done
TIMEFORMAT='%3R %3U %3S'
for ((k = 0; k < runs; ++k)); do
  for p in "${programs[@]}"; do
    rm -f "$scratch/Sample.lik"
    t=$( { time "${pin[@]}" "$p" "$scratch/Sample.lik" "$@" >/dev/null; } 2>&1 | tail -1)
    read -r real user sys <<<"$t"
    used=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
    wall[$p]=$(awk -v a="$real" -v b="${wall[$p]}" 'BEGIN { print (a < b ? a : b) }')
    cpu[$p]=$(awk -v a="$used" -v b="${cpu[$p]}" 'BEGIN { print (a < b ? a : b) }')
  done
done
echo "== the sample library compiled by vorlc, best of $runs (goal: under 0.2 s)"
printf '%-10s %-10s %s\n' "wall s" "CPU s" "vorlc"
for p in "${programs[@]}"; do printf '%-10s %-10s %s\n' "${wall[$p]}" "${cpu[$p]}" "$p"; done
