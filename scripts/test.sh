#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, then each fuzz target for a minute.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${KORVAN_BUILD_DIR:-$top/build}
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
"$top/scripts/fuzz.sh" "${KORVAN_FUZZ_SECONDS:-60}"
