#!/usr/bin/env bash
# The host instructions one stage-step of the gain-integrator chain runs (bench_chain's
# chain of 100 stages, resolved calls), counted by where they run: each translated unit by
# its block type and message (from the profiler's map the machine writes), each host
# function by name. A sampling profile of the chain is spread too evenly to say what to cut;
# this says how many instructions each part takes and in what order they come. Runs the
# Release bench under gdb, address randomization off, and steps through one stage-step
# instruction by instruction, from one Multiply SIMULATE entry to the next (the unit made for
# runs where the machine made one, else the handler's own). Optionally writes
# the stepped instructions (address, instruction, host function) to TRACE. Where the build
# carries line information (KORVAN_BUILD names a Release build configured with -g added),
# the host functions' instructions are also counted by source line. CENSUS_WHOLE_STEP=1 counts
# one whole step of the chain of 10 stages instead (from a Multiply entry to the same one a
# step later): the step's own work outside its calls (the run loop's, the stretch's and the
# run's beginning and end) among it. Not part of the CI run.
#   scripts/census-chain-step.sh [TRACE]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVAN_BUILD:-$top/build-rel}
trace=${1:-}
command -v gdb >/dev/null || { echo "census-chain-step: gdb is not installed" >&2; exit 1; }
[ -f "$build/CMakeCache.txt" ] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel 3 --target bench_chain >/dev/null
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvan-census-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cat >"$scratch/census.py" <<'PY'
import collections, os
import gdb

bench, trace = os.environ["CENSUS_BENCH"], os.environ.get("CENSUS_TRACE", "")
wholeStep = os.environ.get("CENSUS_WHOLE_STEP", "") not in ("", "0")
gdb.execute("set pagination off")
gdb.execute("set disable-randomization on")
gdb.execute("file " + bench)
gdb.execute("break RunSimulation")
if wholeStep:
    # The first run (10 stages), from its third step, when its units are made.
    gdb.execute("run 1 resolved >/dev/null")
    gdb.execute("delete")
    gdb.execute("break ResolvedCalls::SendSimulate")
    gdb.execute("ignore 2 2")
    gdb.execute("continue")
else:
    # The second run (100 stages), from its third step, when its run of entries is made (and
    # with it any unit made for runs it calls).
    gdb.execute("ignore 1 1")
    gdb.execute("run 1 resolved >/dev/null")
    gdb.execute("delete")
    gdb.execute("break ResolvedCalls::SendSimulate")
    gdb.execute("ignore 2 2")
    gdb.execute("continue")
gdb.execute("delete")
mapPath = "/tmp/perf-%d.map" % gdb.selected_inferior().pid
def readMap():
    # A unit made for runs is made with no block under way to name it: it takes the name of the
    # handler's own unit at the same guest address.
    lines = [line.rstrip("\n").split(" ", 2) for line in open(mapPath)]
    named = {}
    for address, size, name in lines:
        if " for runs @" not in name:
            named.setdefault(name.rsplit(" @", 1)[-1], " ".join(name.split()[:2]))
    units = []
    for address, size, name in lines:
        if " for runs @" in name:
            name = named.get(name.rsplit(" @", 1)[-1], "block code") + " for runs"
        else:
            name = " ".join(name.split()[:2])
        units.append((int(address, 16), int(size, 16), name))
    return units
units = readMap()
# The unit made for runs last, which the run calls where the machine made one; else the
# handler's own unit made first.
multiply = [(a, n, name) for a, n, name in units if name in ("Multiply SIMULATE", "Multiply SIMULATE for runs")]
forRuns = [u for u in multiply if u[2].endswith("for runs")]
start, size, _ = forRuns[-1] if forRuns else multiply[0]
# A run of entries calls a handler's own unit at an entry of its own, after the unit's ways
# out, which alone moves the host stack pointer (sub rsp, 48); the plain entry where no run is
# made. A unit made for runs begins where the run calls it.
if not forRuns:
    found = gdb.execute("find /b 0x%x, 0x%x, 0x48, 0x83, 0xec, 0x30" % (start, start + size - 1), to_string=True)
    if found.startswith("0x"):
        start = int(found.split()[0], 16)
gdb.execute("break *0x%x" % start)
gdb.execute("ignore %d 1000" % gdb.breakpoints()[-1].number)   # well into the run
gdb.execute("continue")
# Read again: the run of entries the second run made is named now.
units = readMap()
os.remove(mapPath)
arch = gdb.selected_frame().architecture()

def where(pc):
    for address, size, name in units:
        if address <= pc < address + size:
            return name
    symbol = gdb.execute("info symbol 0x%x" % pc, to_string=True)
    return symbol.split(" in section")[0].split(" + ")[0].strip() if "No symbol" not in symbol else "?"

# A whole step ends at the tenth Multiply entry after the first. A step in which the run's
# poll falls runs the poll's host code too: such a step is passed over for the next.
entries = 10 if wholeStep else 1
for attempt in range(20):
    rows = []
    seen = 0
    while len(rows) <= 100000:
        pc = int(gdb.parse_and_eval("$pc"))
        if rows and pc == start:
            seen += 1
            if seen == entries:
                break
        rows.append((pc, arch.disassemble(pc)[0]["asm"], where(pc)))
        gdb.execute("stepi", to_string=True)
    if seen == entries:
        break
    if not wholeStep:
        raise gdb.GdbError("no second Multiply entry within 100,000 instructions")
    gdb.execute("continue")
else:
    raise gdb.GdbError("a poll in every step tried")
gdb.execute("kill")
# Host instructions by the source line they come from (the innermost, where code is
# inlined), where the build carries line information (a Release build configured with
# -g added to its flags; -g leaves the code as it is).
lines = collections.OrderedDict()
for pc, _, name in rows:
    if any(address <= pc < address + size for address, size, _ in units):
        continue
    at = gdb.find_pc_line(pc)
    if at.symtab is not None:
        key = "%s:%d" % (os.path.relpath(at.symtab.fullname(), os.environ["CENSUS_TOP"]), at.line)
        lines[key] = lines.get(key, 0) + 1
if trace:
    with open(trace, "w") as out:
        for pc, text, name in rows:
            out.write("%x\t%s\t%s\n" % (pc, text, name))
print("%d host instructions in one %s" % (len(rows), "step of 10 stages" if wholeStep else "stage-step"))
for name, n in collections.Counter(name for _, _, name in rows).most_common():
    print("%6d  %5.1f%%  %s" % (n, 100.0 * n / len(rows), name))
print("in order:")
runs = []
for _, _, name in rows:
    if runs and runs[-1][0] == name:
        runs[-1][1] += 1
    else:
        runs.append([name, 1])
for name, n in runs:
    print("%6d  %s" % (n, name))
if lines:
    print("host instructions by source line:")
    for key, n in lines.items():
        print("%6d  %s" % (n, key))
PY

KORVAN_PERF_MAP=1 KORVAN_HOST_CODE_PRIVATE=1 CENSUS_TOP="$top" CENSUS_BENCH="$build/bench/bench_chain" CENSUS_TRACE="$trace" \
    gdb -q -batch -x "$scratch/census.py" 2>&1 |
    sed -n '/host instructions in one /,$p'
