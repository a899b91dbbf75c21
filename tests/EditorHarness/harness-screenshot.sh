#!/usr/bin/env bash
# The editor harness under a virtual X server: a generated file of 400 frames
# opens in its window, the screen is taken a second after the window shows
# (the harness quits 3 s after it showed it; a loaded machine may take a
# while to open the audio device first) and the waveform's columns are
# checked against the file: the waveform colour where the file has signal,
# only the back plane past its end.
#   harness-screenshot.sh HARNESS OUTDIR
set -euo pipefail
harness=$1
out=$2
for tool in xvfb-run xwininfo import convert sox; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
mkdir -p "$out"
sox -n -r 44100 -c 2 -b 16 "$out/generated.wav" synth 400s sine 300 vol 0.9
export OUT="$out/editor-window.png" HARNESS="$harness" FILE="$out/generated.wav"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  QT_QPA_PLATFORM=xcb "$HARNESS" "$FILE" --quit-after 3000 2>/dev/null & pid=$!
  for _ in $(seq 1 300); do
    xwininfo -root -tree 2>/dev/null | grep -q "generated.wav" && break
    sleep 0.1
  done
  sleep 1
  import -window root "$OUT"
  wait "$pid"
'
# The scrolling waveform starts 44 px from the window's left edge and 90 px
# from its top (interface file); the whole file fits at one frame a pixel.
column() { convert "$OUT" -crop "1x300+$1+95" +repage -format %c histogram:info:-; }
waveform='#599A99'
backplane='#313131'
inside=$(column $((44 + 200)))
past=$(column $((44 + 600)))
grep -qi "$waveform" <<<"$inside" || { echo "no waveform colour at frame 200:"; echo "$inside"; exit 1; }
grep -qi "$backplane" <<<"$past" || { echo "no back plane past the end:"; echo "$past"; exit 1; }
if grep -qi "$waveform" <<<"$past"; then echo "waveform colour past the file's end:"; echo "$past"; exit 1; fi
echo "screenshot: $OUT"
