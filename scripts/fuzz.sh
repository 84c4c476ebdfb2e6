#!/usr/bin/env bash
# Fuzzes the Jet translator and statement runner with libFuzzer (built by scripts/fuzz-build.sh) for the
# given number of seconds (default 300). Inputs that find a fault are written to build-fuzz/; copy the
# ones worth keeping into fuzz/corpus/jet, which CI replays.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
out=${PELLORIN_FUZZ_DIR:-$root/build-fuzz}

bash "$root/scripts/fuzz-build.sh" jet_fuzz "$out/build"
mkdir -p "$out/corpus"
# New inputs go to the work corpus; the seeds in the tree are only read.
"$out/build/fuzz/jet_fuzz" -max_total_time="$seconds" -max_len=512 -timeout=10 -rss_limit_mb=4096 \
  -dict="$root/fuzz/jet.dict" -artifact_prefix="$out/" "$out/corpus" "$root/fuzz/corpus/jet"
