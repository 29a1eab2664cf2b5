#!/usr/bin/env bash
# Fails when a folder includes a header of a folder above it. The layers, bottom up:
#   host < toolbox < machine < framework < shell < blockcall < model < devtools < runtime
#   < the window subsystems < app, examples and tools
# Within a layer, subfolders may include each other. Tests (any tests/ folder) stand on
# the whole program and may include any layer; the library flonet/ itself includes
# nothing of the program.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  case "$1" in
    host) echo 0 ;; toolbox) echo 1 ;; machine) echo 2 ;; framework) echo 3 ;;
    shell) echo 4 ;; blockcall) echo 5 ;; model) echo 6 ;; devtools) echo 7 ;;
    runtime) echo 8 ;;
    dialogs|modelwindow|plot|draw|links) echo 9 ;;
    app|examples|tools|testsupport|bench|fuzz) echo 10 ;;
    *) echo "" ;;
  esac
}

status=0
while IFS= read -r line; do
  file=${line%%:*}
  header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
  from=${file%%/*}
  to=${header%%/*}
  [ "$from" = "$to" ] && continue
  [[ "/$file" == */tests/* ]] && continue
  if [ "$from" = flonet ]; then
    echo "$file includes $header: flonet links against no other part of the program"; status=1; continue
  fi
  rf=$(rank "$from"); rt=$(rank "$to")
  [ -z "$rt" ] && continue        # a header of the build or of the system
  if [ -n "$rf" ] && [ "$rt" -gt "$rf" ]; then
    echo "$file includes $header, from a layer above its own"; status=1
  fi
done < <(grep -rnoE --include='*.cpp' --include='*.h' '#include "[^"]+"' \
           host toolbox machine framework shell blockcall model devtools runtime \
           dialogs modelwindow plot draw links flonet app examples tools 2>/dev/null \
         | sed -E 's/^([^:]+):[0-9]+:/\1:/')
[ $status -eq 0 ] && echo "layers: every include goes down or sideways"
exit $status
