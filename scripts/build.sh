#!/usr/bin/env bash
# Configures and builds the program, its tools and its tests in build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVAN_BUILD_DIR:-$top/build}
# Line tables (-g1) are enough for a backtrace and build and link a good deal faster than
# full debugging information; a build for the debugger sets KORVAN_BUILD_TYPE=Debug.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${KORVAN_BUILD_TYPE:-RelWithDebInfo} \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
