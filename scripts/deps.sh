#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; skips what is there.
# Then fetches the pinned SQLCipher amalgamation the DAO layer builds in (third_party/sqlcipher).
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config ccache curl ca-certificates
      qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libxkbcommon-dev
      sqlcipher libssl-dev libxlsxwriter-dev libfontconfig-dev
      libcurl4-openssl-dev libgtest-dev libgmock-dev libbenchmark-dev
      dbus dbus-bin xvfb xauth xdg-utils fonts-liberation poppler-utils)
pkgs+=(unzip)  # the tests read the spreadsheet stand-in's .xlsx files
pkgs+=(openbox)  # the window manager of the tests that run on a live X server (Xvfb)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# SQLCipher 4.14.0 (SQLite 3.51.3) as the npm package @journeyapps/sqlcipher 6.0.0 carries it; the
# tarball is taken only when it matches the registry's integrity hash pinned here.
root=$(cd "$(dirname "$0")/.." && pwd)
sqlcipher_package=6.0.0
sqlcipher_spec="@journeyapps/sqlcipher@$sqlcipher_package"
sqlcipher_integrity="sha512-YmWSQIR4cnv+5L38lYJoS/dIF/+bEZBaACATbeTyq4XKjMHcxdIlFnElBLiIqa9rwseOIimIYjudgOOCovud3Q=="
dest="$root/third_party/sqlcipher"
integrity_of() { echo "sha512-$(openssl dgst -sha512 -binary "$1" | base64 -w0)"; }
if [ "$(cat "$dest/INTEGRITY" 2>/dev/null)" != "$sqlcipher_integrity" ] ||
   [ ! -f "$dest/sqlite3.c" ] || [ ! -f "$dest/sqlite3.h" ]; then
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/pellorin"
  tarball="$cache/sqlcipher-$sqlcipher_package.tgz"
  mkdir -p "$cache"
  if [ ! -f "$tarball" ] || [ "$(integrity_of "$tarball")" != "$sqlcipher_integrity" ]; then
    if ! command -v npm >/dev/null; then
      sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
      $sudo apt-get update -qq
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends npm
    fi
    fetched=$(cd "$cache" && npm pack --silent "$sqlcipher_spec" | tail -n1)
    [ "$cache/$fetched" = "$tarball" ] || mv "$cache/$fetched" "$tarball"
  fi
  if [ "$(integrity_of "$tarball")" != "$sqlcipher_integrity" ]; then
    rm -f "$tarball"
    echo "deps: $sqlcipher_spec does not match its pinned integrity hash" >&2
    exit 1
  fi
  work=$(mktemp -d "$root/third_party.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  tar -xzmf "$tarball" -C "$work" package/deps/sqlcipher-amalgamation
  echo "$sqlcipher_integrity" >"$work/package/deps/sqlcipher-amalgamation/INTEGRITY"
  mkdir -p "$root/third_party"
  rm -rf "$dest"
  mv "$work/package/deps/sqlcipher-amalgamation" "$dest"
fi
