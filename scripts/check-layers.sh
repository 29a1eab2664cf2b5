#!/usr/bin/env bash
# Fails when a folder includes a header of a folder above it. The layers, bottom up:
#   host < toolbox < machine < framework < shell < blockcall and draw < model < devtools < runtime
#   < the window subsystems < app, examples and tools
# Within a layer, subfolders may include each other. Tests (any tests/ folder) stand on
# the whole program and may include any layer; the library flonet/ itself includes
# nothing of the program.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A rank=(
  [host]=0 [toolbox]=1 [machine]=2 [framework]=3 [shell]=4 [blockcall]=5 [draw]=5 [model]=6
  [devtools]=7 [runtime]=8
  [dialogs]=9 [modelwindow]=9 [plot]=9 [links]=9
  [app]=10 [examples]=10 [tools]=10 [testsupport]=10 [bench]=10 [fuzz]=10
)

status=0
while IFS= read -r line; do
  file=${line%%:*}
  header=${line#*#include \"}
  header=${header%%\"*}
  from=${file%%/*}
  to=${header%%/*}
  [ "$from" = "$to" ] && continue
  [[ "/$file" == */tests/* ]] && continue
  if [ "$from" = flonet ]; then
    echo "$file includes $header: flonet links against no other part of the program"; status=1; continue
  fi
  rf=${rank[$from]:-}; rt=${rank[$to]:-}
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
