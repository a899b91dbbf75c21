#!/usr/bin/env bash
# Configures build-asan/, the build that the sanitizer tests and the fuzz
# targets share: clang with ASan, UBSan and libFuzzer's coverage, so that one
# set of objects serves both. Without clang, GCC builds the tests alone.
set -euo pipefail
cd "$(dirname "$0")/.."
if command -v clang++ >/dev/null 2>&1; then
  compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_FUZZ=ON)
else
  compilers=(-DVELMORA_FUZZ=OFF)
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON \
  "${compilers[@]}" > /dev/null
