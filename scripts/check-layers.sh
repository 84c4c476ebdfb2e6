#!/usr/bin/env bash
# Fails when an include runs from a lower layer of src/ to a higher one (docs/architecture.md).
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
bad=0
while IFS=: read -r file _ inc; do
  from=${file#src/}
  to=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$inc")
  [[ $to == */* ]] || continue
  if (( $(rank "$to") > $(rank "$from") )); then
    echo "layer violation: $file includes $to"
    bad=1
  fi
done < <(grep -rnE '^#include "' src --include='*.h' --include='*.cpp')
(( bad == 0 )) && echo "layers: every include runs downwards"
exit $bad
