#!/usr/bin/env bash
# Installs what is missing, checks that every include goes down the layers and that every seam function the program leaves at its default says why, builds, checks that every library links what it includes (or the sanitizer build stops linking), runs each fuzz target for half a minute, then every test, failing when a test leaves files in the temporary folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/check-layers.sh"
"$top/scripts/check-seams.sh"
"$top/scripts/build.sh"
"$top/scripts/check-link-deps.sh"
"$top/scripts/fuzz.sh" "${KORVAN_FUZZ_SECONDS:-30}"
build=${KORVAN_BUILD_DIR:-$top/build}
KORVAN_BUILD_DIR="$build" "$top/scripts/check-temp-files.sh"
