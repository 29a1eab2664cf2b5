#!/usr/bin/env bash
# The run-speed table in one run: the gain-integrator chain per stage-step (and the same
# arithmetic as a plain C++ loop, which bench_chain times beside it), the Add chain per
# call at 100 and at 100,000 blocks (also as processor time, and for the steps alone without the
# run's own work before and after them), building a 100,000-block
# chain, saving and opening chains of 10,000 and 100,000 blocks (closing them too, and each
# also as processor time, which a busy machine disturbs less), the whole program on the
# 100-stage chain for 20,000 steps, the tank model's steps without and with its report on, and
# block code compiled with debugging against without.
# Each figure is taken in every round, min and median printed. Given a second build folder
# (the program as it was, configured the same way), both are run alternately, round by
# round, and printed side by side. The chain is timed after its first run, which translates
# its block code, as Scicos compiles its diagram before its clock starts; the first run has
# rows of its own. Scicos's figures come with them when Scilab's command-line interpreter is
# installed. Every program runs pinned to one core (KORVAN_BENCH_CORE, 3 unless set) when
# taskset is there. Not part of the CI run.
#   scripts/bench-speed-table.sh [rounds] [before-build]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
now=${KORVAN_BUILD:-$top/build-rel}
rounds=${1:-3}
before=${2:-}
targets=(bench_chain bench_adders bench_bigmodel bench_tank bench_tank_debugging korvan)
[ -f "$now/CMakeCache.txt" ] || cmake -S "$top" -B "$now" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$now" --parallel 3 --target "${targets[@]}" >/dev/null
builds=("$now")
if [ -n "$before" ]; then
    cmake --build "$before" --parallel 3 --target "${targets[@]}" >/dev/null
    builds+=("$before")
fi
pin=()
command -v taskset >/dev/null && pin=(taskset -c "${KORVAN_BENCH_CORE:-3}")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvan-speed-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# One round of one build: "name value" lines.
measure() {
    local build=$1 b=$build/bench
    "${pin[@]}" "$b/bench_chain" 1 resolved |
        awk '$1 ~ /^[0-9]+$/ {print "chain_ns_N" $1, $3; if ($7 != "") print "native_ns_N" $1, $7
                              if ($8 != "") print "first_chain_ns_N" $1, $8}'
    local n
    for n in 100 100000; do
        "${pin[@]}" "$b/bench_adders" translated $n |
            awk -v n=$n '{match($0, /[0-9.]+ ns per block call/); print "adders_ns_N" n, substr($0, RSTART, RLENGTH - 18);
                          if (match($0, /processor time [0-9.]+ ns per call/))
                              print "cpu_adders_ns_N" n, substr($0, RSTART + 15, RLENGTH - 27);
                          if (match($0, /steps alone \(against [0-9]+ steps\) [0-9.]+ ns per call/)) {
                              split(substr($0, RSTART, RLENGTH), w, " "); print "steps_adders_ns_N" n, w[6] } }'
    done
    "${pin[@]}" "$b/bench_bigmodel" 1 |
        awk '{n = substr($1, 3); split($0, p, /build |; save |; open |; close /);
              split(p[2], x, " "); split(p[3], y, " "); split(p[4], z, " "); split(p[5], w, " ");
              print "build_s_N" n, x[1]; print "save_s_N" n, y[1]; print "open_s_N" n, z[1];
              if (w[1] != "") print "close_s_N" n, w[1];
              if (match($0, /processor time, min: build [0-9.]+ save [0-9.]+ open [0-9.]+ close [0-9.]+/)) {
                  split(substr($0, RSTART, RLENGTH), c, " ");
                  print "cpu_build_s_N" n, c[5]; print "cpu_save_s_N" n, c[7];
                  print "cpu_open_s_N" n, c[9]; print "cpu_close_s_N" n, c[11] } }'
    [ -f "$scratch/$(basename "$build").mok" ] || "$b/bench_chain" 1 write "$scratch/$(basename "$build").mok"
    local t0 t1
    t0=$(date +%s.%N)
    "${pin[@]}" "$build/app/korvan" --headless "$scratch/$(basename "$build").mok" >/dev/null 2>&1
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN {print "whole_s_N100", b - a}'
    # The tank's steps, and with its report on (a bench_tank older than its "report" argument
    # runs the plain way for both).
    local w
    for w in plain report; do
        "${pin[@]}" "$b/bench_tank" 300000 translated $([ $w = report ] && echo report) |
            awk -v w=$w '{match($0, /[0-9.]+ ns per step/); print (w == "report" ? "tank_report_ns" : "tank_ns"), substr($0, RSTART, RLENGTH - 12)}'
    done
    # Three rounds in the process, each way's least: a process's first run of the model pays
    # for what the process does once (its memory mapped, its code space made), which would
    # fall on the plain way alone, run first.
    "${pin[@]}" "$b/bench_tank_debugging" 100000 3 translated |
        awk '$1 == "translated" && $2 == "debug" && $3 == "least" {gsub(/\(/, "", $6); print "debugging_times", $6}'
}

for ((r = 1; r <= rounds; ++r)); do
    # Alternating which build goes first, so that neither always finds the machine warmer.
    order=("${builds[@]}")
    if ((r % 2 == 0)) && ((${#builds[@]} == 2)); then order=("${builds[1]}" "${builds[0]}"); fi
    for build in "${order[@]}"; do
        measure "$build" | sed "s|^|$build |" >>"$scratch/figures"
    done
    echo "round $r of $rounds done" >&2
done

scicos=""
if command -v scilab-cli >/dev/null; then
    scicos=$("${pin[@]}" "$now/bench/bench_chain" 1 | awk '$1 ~ /^[0-9]+$/ && $5 != "-" {print "scicos_ns_N" $1, $5; print "lean_scicos_ns_N" $1, $6}')
    # Debian's scilab-cli alone runs no diagram: Scicos comes with scilab-full-bin.
    [ -n "$scicos" ] || echo "Scilab ran no Scicos diagram (is its Scicos module, Debian's scilab-full-bin, installed?): no Scicos rows." >&2
else
    echo "Scilab's command-line interpreter (scilab-cli) is not installed: no Scicos rows." >&2
fi

python3 - "$scratch/figures" "$now" "$before" "$scicos" <<'PY'
import statistics, sys
path, now, before, scicos = sys.argv[1:5]
figures = {}
for line in open(path):
    build, name, value = line.split()
    figures.setdefault((build, name), []).append(float(value))
scicosNs = dict((l.split()[0], float(l.split()[1])) for l in scicos.splitlines() if l.strip())
builds = [now] + ([before] if before else [])
rows = [
    ("gain-integrator chain, ns per stage-step, N=10", "chain_ns_N10", "at most 0.15 of the lean Scicos diagram"),
    ("gain-integrator chain, ns per stage-step, N=100", "chain_ns_N100", "at most 0.15 of the lean Scicos diagram"),
    ("gain-integrator chain, ns per stage-step, N=1000", "chain_ns_N1000", ""),
    ("the chain's first run, translating, ns per stage-step, N=10", "first_chain_ns_N10", ""),
    ("the chain's first run, translating, ns per stage-step, N=100", "first_chain_ns_N100", ""),
    ("the chain's first run, translating, ns per stage-step, N=1000", "first_chain_ns_N1000", ""),
    ("the same chain as a plain C++ loop, ns per stage-step, N=10", "native_ns_N10", ""),
    ("the same chain as a plain C++ loop, ns per stage-step, N=100", "native_ns_N100", ""),
    ("the same chain as a plain C++ loop, ns per stage-step, N=1000", "native_ns_N1000", ""),
    ("Add chain N=100, translated, ns per call", "adders_ns_N100", "6 ns"),
    ("Add chain N=100,000, translated, ns per call", "adders_ns_N100000", ""),
    ("processor time, Add chain N=100, translated, ns per call", "cpu_adders_ns_N100", ""),
    ("processor time, Add chain N=100,000, translated, ns per call", "cpu_adders_ns_N100000", ""),
    ("Add chain N=100, the steps alone, processor ns per call", "steps_adders_ns_N100", ""),
    ("Add chain N=100,000, the steps alone, processor ns per call", "steps_adders_ns_N100000", ""),
    ("building a 100,000-block chain, s", "build_s_N100000", "under 0.3 s"),
    ("building a 10,000-block chain, s", "build_s_N10000", ""),
    ("opening a 10,000-block model, s", "open_s_N10000", "under 0.1 s"),
    ("saving a 10,000-block model, s", "save_s_N10000", "under 0.05 s"),
    ("opening a 100,000-block model, s", "open_s_N100000", "linear"),
    ("saving a 100,000-block model, s", "save_s_N100000", "linear"),
    ("closing a 10,000-block model, s", "close_s_N10000", ""),
    ("closing a 100,000-block model, s", "close_s_N100000", "linear"),
    ("processor time, building a 10,000-block chain, s", "cpu_build_s_N10000", ""),
    ("processor time, building a 100,000-block chain, s", "cpu_build_s_N100000", ""),
    ("processor time, opening a 10,000-block model, s", "cpu_open_s_N10000", ""),
    ("processor time, opening a 100,000-block model, s", "cpu_open_s_N100000", ""),
    ("processor time, saving a 10,000-block model, s", "cpu_save_s_N10000", ""),
    ("processor time, saving a 100,000-block model, s", "cpu_save_s_N100000", ""),
    ("processor time, closing a 10,000-block model, s", "cpu_close_s_N10000", ""),
    ("processor time, closing a 100,000-block model, s", "cpu_close_s_N100000", ""),
    ("whole program, chain N=100, 20,000 steps, s", "whole_s_N100", "keep"),
    ("the tank model, translated, ns per step", "tank_ns", ""),
    ("the tank model with its report on, translated, ns per step", "tank_report_ns", ""),
    ("debugged against plain block code (tank, translated), times", "debugging_times", "at most 1.3"),
]
def cell(build, key):
    v = figures.get((build, key))
    return "%.3g / %.3g" % (min(v), statistics.median(v)) if v else "-"
head = "%-62s" % "row (min / median)" + "".join("%-22s" % name for name in ["now", "before"][:len(builds)]) + "goal"
print(head)
for title, key, goal in rows:
    print("%-62s" % title + "".join("%-22s" % cell(b, key) for b in builds) + goal)
def ratio(build, prefix=""):
    a, b = figures.get((build, prefix + "adders_ns_N100000")), figures.get((build, prefix + "adders_ns_N100"))
    return "%.2f" % (statistics.median(a) / statistics.median(b)) if a and b else "-"
print("%-62s" % "Add chain, cost per call at 100,000 / at 100 (medians)" + "".join("%-22s" % ratio(b) for b in builds) + "at most 1.3")
print("%-62s" % "the same by processor time (medians)" + "".join("%-22s" % ratio(b, "cpu_") for b in builds))
print("%-62s" % "the same for the steps alone, by processor time (medians)" + "".join("%-22s" % ratio(b, "steps_") for b in builds))
# Against the plain loop, each build's chain by the loop's median (the loop is the same C++
# whichever build times it).
native = dict((n, figures.get((now, "native_ns_N" + n))) for n in ("10", "100", "1000"))
for n in ("10", "100", "1000"):
    c = native[n]
    if not c:
        continue
    cells = []
    for b in builds:
        k = figures.get((b, "chain_ns_N" + n))
        cells.append("%.1f" % (statistics.median(k) / statistics.median(c)) if k else "-")
    print("%-62s" % ("chain N=%s against the plain C++ loop, times (medians)" % n) + "".join("%-22s" % x for x in cells) +
          ("at most 15" if n != "1000" else ""))
for n in ("10", "100", "1000"):
    for key, diagram, goal in (("lean_scicos_ns_N", "the lean Scicos diagram", "at most 0.15" if n != "1000" else ""),
                               ("scicos_ns_N", "Scicos with a clock split per stage", "")):
        s = scicosNs.get(key + n)
        if not s:
            continue
        cells = []
        for b in builds:
            k = figures.get((b, "chain_ns_N" + n))
            cells.append("%.3f" % (statistics.median(k) / s) if k else "-")
        print("%-62s" % ("chain N=%s against %s (medians)" % (n, diagram)) + "".join("%-22s" % x for x in cells) + goal)
PY
