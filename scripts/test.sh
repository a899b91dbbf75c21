#!/usr/bin/env bash
# Builds Velmora and runs its tests.
#   scripts/test.sh              optimised build with debug information (RelWithDebInfo:
#                                assert() is compiled out), all tests
#   scripts/test.sh --sanitize   the same tests built with ASan and UBSan (build-asan/,
#                                clang, which also builds the fuzz targets from the
#                                same objects; GCC without them when clang is missing)
#   scripts/test.sh --tsan       the threaded tests (I/O thread, edit list,
#                                streaming, editable file, engine render,
#                                mixer, driver, real-time guard, MIDI queue,
#                                edits while playing, the PlayList's render and
#                                edits while it renders, the overview read by several
#                                threads and read at start beside the program's
#                                start-up) under ThreadSanitizer; only
#                                their test binaries are built
# Extra arguments after -- go to ctest (e.g. -- -R CXStream).
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache: paths inside the checkout hash the same wherever it lies.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

sanitize=OFF
tsan=OFF
builddir=build
targets=()
ctest_args=()
# The tests that run threads against each other, for the ThreadSanitizer build
# (a suite, or the cases of a suite run case by case).
threaded='^(CRealTimeGuard|FileAccessTest|CFileBuffer|EditListFixture|StreamingFileTest|EditableFileFixture|EngineRender|Mixer|RouterTest|CoreAudioDriverTest|EditWhilePlaying|CMIDIQueueTest|ChainOnNullDevice|PlayListRealTimeTest|PlayListRenderTest|OverviewCacheFile|OverviewPrefetch)(\..*)?$'

while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=ON; builddir=build-asan ;;
    --tsan) tsan=ON; builddir=build-tsan; targets=(--target PlatformTests AudioFilesTests AudioEngineTests EffectChainsTests PlayListTests)
            ctest_args=(-R "$threaded") ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

scripts/install-deps.sh
jobs=$(nproc)
if [ "$sanitize" = ON ]; then
  scripts/configure-sanitized.sh
else
  cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TSAN=$tsan
fi
cmake --build "$builddir" -j "$jobs" "${targets[@]}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
# Each CTest test is one GoogleTest suite, its cases in one process. A suite
# that fails is run again up to twice (real servers and threads on a loaded
# machine); its failure stays in the log above the summary. The cases that
# passed only on a retry are named after the summary, so that a flaky test is
# seen and mended rather than hidden, and the cases run are counted.
log="$builddir/ctest-output.log"
status=0
ctest --test-dir "$builddir" --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:3 \
  "${ctest_args[@]}" 2>&1 | tee "$log" || status=$?
scripts/test-report.py "$log" "$builddir/Testing/Temporary/LastTest.log" || true
exit "$status"
