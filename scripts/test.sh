#!/usr/bin/env bash
# Fresh machine to green tests: install, build, run every test in parallel on a private session bus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLORIN_BUILD_DIR:-$root/build}
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
dbus-run-session -- ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
