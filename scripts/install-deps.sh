#!/usr/bin/env bash
# Installs every Debian package that Velmora needs to build, test and run.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  # build tools
  build-essential cmake ninja-build g++ pkg-config git ccache mold
  # the include check (scripts/check-includes.py)
  python3
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing (clang with libFuzzer) and sanitizers
  clang libclang-rt-14-dev
  # audio devices: PortAudio over ALSA and JACK; a JACK server with its dummy
  # backend gives the tests a real device on machines without sound hardware
  portaudio19-dev libasound2-dev jackd2 libjack-jackd2-dev
  # test-only MIDI peer: an independent JACK MIDI client in Python
  python3-mido python3-rtmidi
  # test-only peers: other tools' sample-rate converters and file writers that
  # the tests compare against; never linked into the program itself
  libsoxr-dev libsamplerate0-dev sndfile-programs sox lame
  # CD-Text packs decoded by an independent reader in the DDP tests
  cdrskin
  # other formats (MP3, FLAC, Ogg Vorbis, Opus) are converted on opening through
  # libsndfile; MP3 files are read by libmpg123
  libsndfile1-dev libmpg123-dev
  # the windows: Qt 6 Widgets and UiTools (whose CMake package needs the
  # OpenGL widgets, a Recommends skipped here), and the application font
  qt6-base-dev qt6-tools-dev libqt6opengl6-dev fonts-dejavu-core
  # fontconfig, read on another core while the program starts
  libfontconfig-dev
  # plug-in editors open in X11 windows; tests and screenshots run them under Xvfb
  # (xvfb-run needs xauth, which Debian only recommends)
  libx11-dev xvfb xauth x11-utils imagemagick
  # editors are told they are embedded through Qt's xcb connection
  libxcb1-dev
  # VST 2.4 plug-ins the host is tested against
  dpf-plugins-vst lsp-plugins-vst
  # LV2 hosting through lilv, and LV2 plug-ins and tools the tests compare against
  liblilv-dev lv2-dev lilv-utils serdi lv2-examples mda-lv2 dpf-plugins-lv2
  # CD burning through libburn; test-only readers of cut points in a disc image
  libburn-dev cuetools shntool
  # test-only peers: other tools' time stretchers whose lengths and speed the
  # off-line time stretch is compared with
  rubberband-cli soundstretch
  # test-only peers: ffmpeg's declicker beside ours; a real drag between two
  # test processes under Xvfb, the pointer moved by xdotool
  ffmpeg xauth xdotool
  # screenshots of the menus under Xvfb with a window manager, and the tests
  # of where window frames land (xprop tells when openbox manages the screen)
  openbox x11-utils
  # timing whole processes (scripts/open-beside-cat.sh)
  hyperfine
  # test-only peer: an LV2 instrument (organ) played from MIDI in an instrument document
  setbfree
  # the locales the number and letter-case tests run the program's code under
  locales
)

# Locales a user may have: a decimal comma (German) and a dotless i (Turkish).
test_locales=(de_DE tr_TR)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -ne 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for l in "${test_locales[@]}"; do
  locale -a 2>/dev/null | grep -qix "$l.utf-\\?8" || $SUDO localedef -i "$l" -f UTF-8 "$l.UTF-8"
done
