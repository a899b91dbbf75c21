#!/usr/bin/env bash
# The CMake settings of the sanitizer build (build-asan), shared by
# scripts/test.sh --sanitize and scripts/fuzz.sh: with clang the one
# instrumented build runs the tests under ASan and UBSan and links the
# libFuzzer targets; without clang it is a GCC build of the tests alone.
if command -v clang++ >/dev/null 2>&1; then
  echo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_FUZZ=ON
else
  echo -DVELMORA_FUZZ=OFF
fi
