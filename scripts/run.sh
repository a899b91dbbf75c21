#!/usr/bin/env bash
# Builds Velmora and starts it. Until the application target exists this
# builds every library, test, benchmark and tool.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
if [ -x build/Source/Application/velmora ]; then
  exec build/Source/Application/velmora "$@"
fi
# Until the application lands: a file given opens in the editor window of
# the small harness built with the tests.
if [ $# -gt 0 ] && [ -x build/tests/velmora_editor_harness ]; then
  exec build/tests/velmora_editor_harness "$@"
fi
echo "Velmora's libraries are built; give an audio file (scripts/run.sh FILE) to open it in the editor window."
