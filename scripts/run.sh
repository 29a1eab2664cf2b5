#!/usr/bin/env bash
# Installs what is missing, builds, and runs Korvan on the sample model.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${KORVAN_BUILD_DIR:-$top/build}
exec "$build/app/korvan" "$top/examples/models/Tank.mok" "$@"
