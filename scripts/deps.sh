#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; skips what is there.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config ccache
      qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libxkbcommon-dev
      libsqlcipher-dev sqlcipher libssl-dev libxlsxwriter-dev
      libcurl4-openssl-dev libgtest-dev libgmock-dev libbenchmark-dev
      dbus dbus-bin xvfb xauth xdg-utils fonts-liberation poppler-utils)
pkgs+=(unzip)  # the tests read the spreadsheet stand-in's .xlsx files
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
