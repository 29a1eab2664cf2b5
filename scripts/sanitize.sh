#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/ and runs them, then fuzzes with both (scripts/fuzz.sh). Slower than
# scripts/test.sh and not part of the CI run; any finding fails the run.
#
# The whole run takes well over an hour on a busy machine, so it can be run in parts:
#   scripts/sanitize.sh                    build, every test, then the fuzz stage
#   scripts/sanitize.sh -I 1,1000          build, then only those tests (ctest's arguments);
#                                          the fuzz stage runs only when no argument is given
#   KORVAN_SANITIZE_STAGES=fuzz scripts/sanitize.sh
#                                          only the fuzz stage (stages: build, test, fuzz)
# KORVAN_JOBS sets the number of build and test jobs, and of fuzz targets run at once (the
# number of cores by default).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KORVAN_JOBS:-$(nproc)}
if (( $# )); then default_stages="build test"; else default_stages="build test fuzz"; fi
stages=" ${KORVAN_SANITIZE_STAGES:-$default_stages} "
"$top/scripts/install-deps.sh"
build=$top/build-sanitize
if [[ $stages == *" build "* ]]; then
  flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  cmake --build "$build" --parallel "$jobs"
fi
if [[ $stages == *" test "* ]]; then
  # Leaks are not counted: the program keeps its arena and resource maps until it exits.
  # A test that waits for ever (a dialog no one answers) fails after 15 minutes instead of
  # holding the run.
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900 "$@"
fi
if [[ $stages == *" fuzz "* ]]; then
  # The fuzz targets once more with UndefinedBehaviorSanitizer beside AddressSanitizer.
  KORVAN_FUZZ_SANITIZERS=address,undefined "$top/scripts/fuzz.sh" "${KORVAN_FUZZ_SECONDS:-60}"
fi
