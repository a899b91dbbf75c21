#!/usr/bin/env bash
# Builds Velmora and runs its tests.
#   scripts/test.sh              optimised build with debug information (RelWithDebInfo:
#                                assert() is compiled out), all tests
#   scripts/test.sh --sanitize   the same tests built with ASan and UBSan
# Extra arguments after -- go to ctest (e.g. -- -R CXStream).
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=OFF
builddir=build
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=ON; builddir=build-asan ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=$sanitize
cmake --build "$builddir" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$builddir" --output-on-failure -j "$jobs" --timeout 600 "${ctest_args[@]}"
