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
echo "Velmora's libraries are built; the application window arrives with the application subsystem."
