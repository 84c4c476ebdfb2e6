#!/usr/bin/env bash
# Configures (once) and builds the whole tree with Ninja on every core.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLORIN_BUILD_DIR:-$root/build}
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"
