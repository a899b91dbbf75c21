#!/usr/bin/env bash
# Builds Velmora and starts it; the files named open in editor windows (or,
# when Velmora runs already, in the running program).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target velmora
exec build/velmora "$@"
