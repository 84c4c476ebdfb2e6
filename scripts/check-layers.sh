#!/usr/bin/env bash
# Fails when an include runs from a lower layer of src/ to a higher one, or from one subsystem of the
# subsystem layer to another along an edge that layer's order does not allow (docs/architecture.md).
set -euo pipefail
cd "$(dirname "$0")/.."
rank() {
  case "$1" in
    platform/*) echo 0 ;;
    common/*) echo 1 ;;
    data/*) echo 2 ;;
    integration/company_alerts*) echo 3 ;;
    browser/*) echo 4 ;;
    companies/*|contacts/*|associations/*|output/*|exchange/*|admin/*|integration/*) echo 5 ;;
    host/*) echo 6 ;;
    app/*) echo 7 ;;
    *) echo 9 ;;
  esac
}
# The only includes between two subsystems of the subsystem layer: "from>to" by folder.
subsystem_edges=" associations>companies contacts>companies contacts>output integration>output "
bad=0
while IFS=: read -r file _ inc; do
  from=${file#src/}
  to=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$inc")
  [[ $to == */* ]] || continue
  from_rank=$(rank "$from")
  to_rank=$(rank "$to")
  if (( to_rank > from_rank )); then
    echo "layer violation: $file includes $to"
    bad=1
  elif (( from_rank == 5 && to_rank == 5 )) && [[ ${from%%/*} != "${to%%/*}" ]] &&
       [[ $subsystem_edges != *" ${from%%/*}>${to%%/*} "* ]]; then
    echo "subsystem order violation: $file includes $to"
    bad=1
  fi
done < <(grep -rnE '^#include "' src --include='*.h' --include='*.cpp')
(( bad == 0 )) && echo "layers: every include runs downwards, and across subsystems only in their order"
exit $bad
