#!/usr/bin/env bash
# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of its
# own (build-asan). Every report of either, from a test or from a process a test starts, fails the run.
# Leaks are not looked for: Qt, D-Bus and fontconfig keep memory to the end of a process by design.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLORIN_ASAN_BUILD_DIR:-$root/build-asan}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
# PELLORIN_ASAN_SUITES names test executables to build and run alone (all of them when unset).
read -r -a suites <<<"${PELLORIN_ASAN_SUITES:-}"
if ((${#suites[@]})); then
  cmake --build "$build" --parallel "$(nproc)" --target "${suites[@]}"
  set -- -R "^($(IFS='|'; echo "${suites[*]}"))\\." "$@"
else
  cmake --build "$build" --parallel "$(nproc)"
fi

logs="$build/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"
export ASAN_OPTIONS="log_path=$logs/asan:detect_leaks=0:strict_string_checks=1:check_initialization_order=1:suppressions=$root/scripts/asan.supp"
export UBSAN_OPTIONS="log_path=$logs/ubsan:print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
status=0
dbus-run-session -- ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" || status=$?
if compgen -G "$logs/*" >/dev/null; then
  echo "test-asan: sanitizer reports:" >&2
  for f in "$logs"/*; do
    echo "==== $f" >&2
    cat "$f" >&2
  done
  status=1
fi
exit "$status"
