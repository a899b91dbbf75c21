#!/usr/bin/env bash
# Builds the libFuzzer targets (in build-asan/, the sanitizer build that
# scripts/test.sh --sanitize makes with clang; only the targets and the
# libraries they link when run alone) and runs each one briefly over its seed
# corpus (fuzz/corpus/<target>/), as many at once as there are cores. Skipped
# when clang is not installed.
#   scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
seconds=${1:-20}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not installed: fuzz targets skipped"
  exit 0
fi

scripts/configure-sanitized.sh
cmake --build build-asan -j "$(nproc)" --target velmora_fuzz_targets

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
run_one() {
  local target=$1 seconds=$2 logs=$3
  local name corpus work status=0
  name=$(basename "$target")
  corpus="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  local seeds=()
  [ -d "$corpus" ] && seeds+=("$corpus")
  "$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/" "$work" "${seeds[@]}" > "$logs/$name.log" 2>&1 || status=$?
  echo "$status" > "$logs/$name.status"
  rm -rf "$work"
}
export -f run_one

shopt -s nullglob
targets=()
for target in build-asan/fuzz/fuzz_*; do
  [ -x "$target" ] && targets+=("$target")
done
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$logs"

failed=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  echo "== $name (${seconds}s)"
  tail -n 3 "$logs/$name.log"
  if [ "$(cat "$logs/$name.status")" != 0 ]; then
    echo "$name failed"
    failed=$((failed + 1))
  fi
done
echo "fuzz: ${#targets[@]} targets, $failed failed"
[ "$failed" -eq 0 ]
