#!/usr/bin/env bash
# Installs what is missing, builds, and runs Korvan on the sample model (the tank model
# written at build time), or on the models given; each run's report is written beside its
# model, and its path is printed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${KORVAN_BUILD_DIR:-$top/build}
sample=$build/examples/models/Tank.mok
if [ $# -eq 0 ] && [ -f "$sample" ]; then set -- "$sample"; fi
exec "$build/app/korvan" "$@"
