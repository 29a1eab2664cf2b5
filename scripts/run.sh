#!/usr/bin/env bash
# Installs what is missing, builds, and runs Korvan on the sample model.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${KORVAN_BUILD_DIR:-$top/build}
sample=$top/examples/models/Tank.mok
if [ $# -eq 0 ] && [ -f "$sample" ]; then set -- "$sample"; fi
exec "$build/app/korvan" "$@"
