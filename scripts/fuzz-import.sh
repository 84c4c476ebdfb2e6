#!/usr/bin/env bash
# Fuzzes the import's reading of a file: its line reader, line parser and database check (fuzz/import).
# Builds the target with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (installing
# clang when it is missing) and runs it from the seed corpus in fuzz/import/corpus.
#   scripts/fuzz-import.sh [seconds]      run for that long (default 60)
#   scripts/fuzz-import.sh --replay       run each seed once and stop
# New inputs go to $FUZZ_IMPORT_DIR/corpus (default build-fuzz-import/), a failing input to that folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_IMPORT_DIR:-$root/build-fuzz-import}
arg=${1:-60}

if ! command -v clang++ >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang
fi

mkdir -p "$out/corpus"
sources=(
  "$root/fuzz/import/fuzz_import.cpp" "$root/fuzz/import/import_check.cpp"
  "$root/src/exchange/import_lines.cpp" "$root/src/exchange/text_1252.cpp"
  "$root/src/platform/vb/error.cpp" "$root/src/platform/vb/variant.cpp" "$root/src/platform/vb/text.cpp"
  "$root/src/platform/vb/format.cpp"
)
# shellcheck disable=SC2046
clang++ -std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$root/src" -I "$root/fuzz" $(pkg-config --cflags Qt6Core) \
  "${sources[@]}" $(pkg-config --libs Qt6Core) -o "$out/fuzz_import"

cd "$out"
export UBSAN_OPTIONS=print_stacktrace=1
if [ "$arg" = "--replay" ]; then
  exec ./fuzz_import -runs=0 "$root/fuzz/import/corpus"
fi
exec ./fuzz_import -max_total_time="$arg" -timeout=10 -max_len=65536 -print_final_stats=1 \
  "$out/corpus" "$root/fuzz/import/corpus"
