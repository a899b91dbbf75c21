#!/usr/bin/env bash
# Times opening a long WAVE file as the editor opens it (with its overview,
# until the overview is ready) as a whole process, beside `cat` of the same
# file, both warm (the file's pages already in the page cache), with
# hyperfine; prints the ratio of the medians.
#   scripts/open-beside-cat.sh [BUILD_DIR] [MINUTES]
# BUILD_DIR defaults to build; MINUTES (default 60) of 16-bit stereo
# 44.1 kHz noise are written to a temporary folder that is removed at the end.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
minutes="${2:-60}"
program="$build/bench/velmora_open_to_overview"
[ -x "$program" ] || { echo "missing $program (build the velmora_open_to_overview target)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/install-deps.sh)" >&2; exit 1; }

work="$(mktemp -d /tmp/velmora-open-cat-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export VELMORA_HOME="$work/home"
mkdir -p "$VELMORA_HOME"
wave="$work/open${minutes}min.wav"

# The WAVE header (little-endian fields) then the noise.
data=$((minutes * 60 * 44100 * 4))
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
{
  printf 'RIFF'; le32 $((data + 36)); printf 'WAVEfmt '; le32 16
  printf '\x01\x00\x02\x00'; le32 44100; le32 $((44100 * 4)); printf '\x04\x00\x10\x00'
  printf 'data'; le32 "$data"
  head -c "$data" /dev/urandom
} > "$wave"

json="$work/times.json"
hyperfine --warmup 3 --runs "${RUNS:-15}" --export-json "$json" \
  -n cat "cat '$wave' > /dev/null" \
  -n open "'$program' '$wave'"
python3 - "$json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
cat, open_ = results["cat"]["median"], results["open"]["median"]
print(f"median cat {cat * 1000:.1f} ms, open to overview {open_ * 1000:.1f} ms: open / cat = {open_ / cat:.2f}")
PY
