#!/usr/bin/env bash
# Fresh machine to a running add-in: install, build, make a demo site (once) and start it through the stand-in host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLORIN_BUILD_DIR:-$root/build}
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"
site=${PELLORIN_DEMO_SITE:-$HOME/.local/share/pellorin-demo}
host="$build/bin/morv-host"
if [ -x "$host" ]; then
  [ -f "$site/host.profile" ] || "$host" init-site "$site" --demo
  if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec "$host" --site "$site" start
  else
    exec dbus-run-session -- "$host" --site "$site" start
  fi
else
  exec "$build/bin/pellorin" --version
fi
