#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/ and runs them, then fuzzes with both (scripts/fuzz.sh). Slower than
# scripts/test.sh and not part of the CI run; any finding fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build=$top/build-sanitize
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
# Leaks are not counted: the program keeps its arena and resource maps until it exits.
# A test that waits for ever (a dialog no one answers) fails after 15 minutes instead of
# holding the run.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 900
# The fuzz targets once more with UndefinedBehaviorSanitizer beside AddressSanitizer.
KORVAN_FUZZ_SANITIZERS=address,undefined "$top/scripts/fuzz.sh" "${KORVAN_FUZZ_SECONDS:-60}"
