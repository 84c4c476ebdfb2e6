#!/usr/bin/env bash
# Fuzzes the Jet translator and statement runner with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) for the given number of seconds (default 300). Inputs that find a fault
# are written to build-fuzz/; copy the ones worth keeping into fuzz/corpus/jet, which CI replays.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
out=${PELLORIN_FUZZ_DIR:-$root/build-fuzz}

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-dev
fi

mkdir -p "$out/corpus"
# SQLCipher as the build has it (cmake/SQLCipher.cmake), compiled once and without the sanitizers.
sqlcipher="$root/third_party/sqlcipher"
[ -f "$sqlcipher/sqlite3.c" ] || bash "$root/scripts/deps.sh"
if [ ! "$out/sqlcipher.o" -nt "$sqlcipher/sqlite3.c" ]; then
  clang -c -O2 -w -include stdint.h -D_GNU_SOURCE -DSQLITE_HAS_CODEC -DSQLCIPHER_CRYPTO_OPENSSL \
    -DSQLITE_EXTRA_INIT=sqlcipher_extra_init -DSQLITE_EXTRA_SHUTDOWN=sqlcipher_extra_shutdown \
    -DSQLITE_THREADSAFE=1 -DSQLITE_TEMP_STORE=2 -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_COLUMN_METADATA \
    -DSQLITE_OMIT_LOAD_EXTENSION "$sqlcipher/sqlite3.c" -o "$out/sqlcipher.o"
fi
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fPIC
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -DSQLITE_HAS_CODEC=1)
# shellcheck disable=SC2046
clang++ "${flags[@]}" -I"$root/src" -isystem "$sqlcipher" $(pkg-config --cflags Qt6Core) \
  "$root"/src/platform/dao/*.cpp "$root"/src/platform/vb/*.cpp \
  "$root/fuzz/jet_fuzz.cpp" "$root/fuzz/jet_fuzz_libfuzzer.cpp" "$out/sqlcipher.o" \
  $(pkg-config --libs Qt6Core libcrypto) -lpthread -lm -o "$out/jet_fuzz"

# New inputs go to the work corpus; the seeds in the tree are only read.
"$out/jet_fuzz" -max_total_time="$seconds" -max_len=512 -timeout=10 -rss_limit_mb=4096 \
  -dict="$root/fuzz/jet.dict" -artifact_prefix="$out/" "$out/corpus" "$root/fuzz/corpus/jet"
