#!/usr/bin/env bash
# Fails when the configure step found a CMake package configuration that comes from a Debian package
# scripts/deps.sh does not install (directly or through its dependencies): a fresh machine would
# stop at configure even though this one passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLORIN_BUILD_DIR:-$root/build}
cache="$build/CMakeCache.txt"
[ -f "$cache" ] || { echo "check-deps: no $cache; configure first" >&2; exit 2; }
mapfile -t wanted < <(sed -n '/^pkgs=(/,/)/p' "$root/scripts/deps.sh" | tr -d '()' | sed 's/pkgs=//' |
                      tr -s ' \n' '\n' | grep -v '^$')
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
            --no-replaces --no-enhances "${wanted[@]}" 2>/dev/null | grep -vE '^ |<' | sed 's/:.*//' | sort -u)
[ -n "$closure" ] || { echo "check-deps: apt-cache gave no dependency list (run apt-get update)" >&2; exit 2; }
missing=()
checked=0
while read -r dir; do
  for f in "$dir"/*.cmake; do
    [ -f "$f" ] || continue
    owner=$(dpkg -S "$f" 2>/dev/null | head -n 1 | sed 's/:.*//; s/,.*//') || true
    [ -n "$owner" ] || continue
    checked=$((checked + 1))
    grep -qx "$owner" <<<"$closure" || missing+=("$owner (for $dir)")
    break
  done
done < <(grep -E '_DIR:(PATH|INTERNAL)=/usr' "$cache" | sed 's/.*=//' | sort -u)
if ((${#missing[@]})); then
  echo "check-deps: scripts/deps.sh does not install:"
  printf '  %s\n' "${missing[@]}" | sort -u
  exit 1
fi
echo "check-deps: $checked package configurations, each from a package scripts/deps.sh installs"
