#!/usr/bin/env bash
# Fuzzes the import's reading of a file: its line reader, line parser and database check (fuzz/import),
# built by scripts/fuzz-build.sh, from the seed corpus in fuzz/import/corpus.
#   scripts/fuzz-import.sh [seconds]      run for that long (default 60)
#   scripts/fuzz-import.sh --replay       run each seed once and stop
# New inputs go to $FUZZ_IMPORT_DIR/corpus (default build-fuzz-import/), a failing input to that folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_IMPORT_DIR:-$root/build-fuzz-import}
arg=${1:-60}

bash "$root/scripts/fuzz-build.sh" fuzz_import "$out/build"
mkdir -p "$out/corpus"
cd "$out"
export UBSAN_OPTIONS=print_stacktrace=1
if [ "$arg" = "--replay" ]; then
  exec "$out/build/fuzz/fuzz_import" -runs=0 "$root/fuzz/import/corpus"
fi
exec "$out/build/fuzz/fuzz_import" -max_total_time="$arg" -timeout=10 -max_len=65536 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" "$root/fuzz/import/corpus"
