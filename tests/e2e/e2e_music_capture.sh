#!/usr/bin/env bash
# e2e_music_capture.sh -- what the real show plays is what introtool renders offline: intro runs
# a few seconds with SDL's disk audio driver, and after the leading silence (the device's own and
# the stream's 0.4 s of pre-fill) the captured samples equal `introtool music` sample for sample.
# Usage: bash e2e_music_capture.sh BUILD_DIR   (exit 77 = skipped: a tool or the program is missing)
set -u

build=${1:?usage: e2e_music_capture.sh BUILD_DIR}
intro=$build/intro
introtool=$build/introtool
[ -x "$intro" ] && [ -x "$introtool" ] || { echo "SKIP: intro or introtool not built"; exit 77; }
for tool in Xvfb xdotool od cmp; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdotool getdisplaygeometry --display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/capture.raw" \
  timeout 60 "$intro" >/dev/null 2>"$work/intro.err" &
intro_pid=$!
sleep 4
DISPLAY=$display xdotool keydown Escape
sleep 0.2
DISPLAY=$display xdotool keyup Escape
wait "$intro_pid"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: intro exited with $status"; cat "$work/intro.err"; exit 1; }

# Byte offset of the first stereo frame that is not silent.
first_sound() { od -An -v -tx4 -w4 "$1" | grep -n -m1 -v '^ *00000000$' | cut -d: -f1; }

"$introtool" music --ticks 250 --out "$work/offline.wav" || { echo "FAIL: introtool music"; exit 1; }
tail -c +45 "$work/offline.wav" >"$work/offline.raw"
captured_frame=$(first_sound "$work/capture.raw")
offline_frame=$(first_sound "$work/offline.raw")
[ -n "$captured_frame" ] && [ -n "$offline_frame" ] || { echo "FAIL: no sound was captured"; exit 1; }
lead_in=$(((captured_frame - offline_frame) * 4))
if [ "$lead_in" -lt 70560 ]; then
  echo "FAIL: the song started after ${lead_in} bytes, before the stream's 0.4 s of silence (70560 bytes)"
  exit 1
fi
tail -c +$((lead_in + 1)) "$work/capture.raw" >"$work/song.raw"
# The last two halves played while the show was shutting down, after the last refill: leave
# them out.
captured=$(($(stat -c %s "$work/song.raw") - 70560))
compare=$(stat -c %s "$work/offline.raw")
[ "$captured" -lt "$compare" ] && compare=$captured
if [ "$compare" -lt 176400 ]; then
  echo "FAIL: only $compare bytes of song were captured (less than a second)"
  exit 1
fi
if cmp -n "$compare" "$work/song.raw" "$work/offline.raw"; then
  echo "ok: $compare bytes ($((compare / 176400)) s) captured after $lead_in bytes of silence equal the offline render"
else
  echo "FAIL: the captured song differs from introtool music"
  exit 1
fi
