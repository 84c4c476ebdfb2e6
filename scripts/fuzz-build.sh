#!/usr/bin/env bash
# Builds one libFuzzer target of fuzz/CMakeLists.txt with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into its own build folder (installing clang when it is missing), from the
# same source lists as the replay programs every ordinary build makes.
#   scripts/fuzz-build.sh <target> <build folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=$1
build=$2

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-dev
fi

# The libraries get the coverage hooks without libFuzzer's main; the target links libFuzzer itself.
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DPELLORIN_LIBFUZZER=ON >/dev/null
cmake --build "$build" --target "$target"
