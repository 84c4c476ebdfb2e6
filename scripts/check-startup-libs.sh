#!/usr/bin/env bash
# Fails when the shipped program needs, before main, a library that only the chart's drawing module
# (loaded the first time a chart is made) should bring: each costs mapping and relocation at every start.
set -euo pipefail
program=${1:-$(cd "$(dirname "$0")/.." && pwd)/build/bin/pellorin}
[ -x "$program" ] || { echo "no program at $program"; exit 2; }
found=$(ldd "$program" | grep -E 'libQt6(Charts|OpenGLWidgets|OpenGL)\.so' || true)
if [ -n "$found" ]; then
  echo "$program loads at start:"
  echo "$found"
  exit 1
fi
echo "start-up: $program loads neither Qt Charts nor Qt's OpenGL libraries"
