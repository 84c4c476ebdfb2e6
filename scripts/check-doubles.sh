#!/usr/bin/env bash
# Fails when the shipped program links a test double (a symbol of a testing namespace).
set -euo pipefail
program=${1:-$(cd "$(dirname "$0")/.." && pwd)/build/bin/pellorin}
[ -x "$program" ] || { echo "no program at $program"; exit 2; }
found=$(nm -C "$program" | grep -c 'testing' || true)
if (( found > 0 )); then
  echo "test doubles in $program: $found symbols"
  nm -C "$program" | grep 'testing' | head -20
  exit 1
fi
echo "doubles: $program carries no test double"
