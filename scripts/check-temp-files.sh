#!/usr/bin/env bash
# Runs every test (or those matching the ctest arguments given) with the temporary folder
# pointed at a fresh one, and fails when the tests leave anything in it: every test writes
# inside its own temporary folder and removes it. Entries that appear meanwhile in the
# system's temporary folder are listed too (other programs may write there, so they only
# warn).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVAN_BUILD_DIR:-$top/build}
system_tmp=${TMPDIR:-/tmp}

scratch=$(mktemp -d "$system_tmp/korvan-check-temp-XXXXXX")
chmod 1777 "$scratch"   # some tests run a step as another user, as the system temporary folder allows
# The sound server's client library keeps a runtime folder, in the temporary folder where no
# login session names one: the programs the tests start on the display open the sound
# device. It gets its own folder beside the scratch one, removed with it.
pulse_runtime=$(mktemp -d "$system_tmp/korvan-check-temp-XXXXXX")
marker="$scratch.started"
touch "$marker"
trap 'rm -rf "$scratch" "$marker" "$pulse_runtime"' EXIT

# Tests on the display spend much of their time waiting for the X server, so a couple more
# run than there are cores.
jobs=$(( $(nproc) + 2 ))
status=0
TMPDIR="$scratch/" TEST_TMPDIR="$scratch/" PULSE_RUNTIME_PATH="${PULSE_RUNTIME_PATH:-$pulse_runtime}" \
  ctest --test-dir "$build" --output-on-failure --parallel "${KORVAN_TEST_JOBS:-$jobs}" "$@" || status=$?

left=$(find "$scratch" -mindepth 1 -maxdepth 1 | sort)
if [ -n "$left" ]; then
  echo "The tests left these in the temporary folder:" >&2
  echo "$left" | sed "s|^$scratch/|  |" >&2
  status=1
fi
new=$(find "$system_tmp" -mindepth 1 -maxdepth 1 -newer "$marker" ! -path "$scratch" ! -path "$marker" 2>/dev/null | sort)
if [ -n "$new" ]; then
  echo "New in $system_tmp while the tests ran (maybe from other programs):" >&2
  echo "$new" | sed 's|^|  |' >&2
fi
exit $status
