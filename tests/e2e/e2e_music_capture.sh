#!/usr/bin/env bash
# e2e_music_capture.sh -- what the real show plays is what introtool renders offline: intro runs
# a few seconds with SDL's disk audio driver, and after the leading silence (the device's own and
# the stream's 0.4 s of pre-fill) the captured samples equal `introtool music` sample for sample.
# Usage: bash e2e_music_capture.sh BUILD_DIR   (exit 77 = skipped: a tool or the program is missing)
set -u
. "$(dirname "$0")/e2e_lib.sh"

build=${1:?usage: e2e_music_capture.sh BUILD_DIR}
intro=$build/intro
introtool=$build/introtool
[ -x "$intro" ] && [ -x "$introtool" ] || e2e_skip "intro or introtool not built"
e2e_require Xvfb xdotool od cmp
e2e_init e2e_music_capture
work=$E2E_WORK
# 60 frames of the show on the software device: about 0.3 s on an idle core, plain build.
e2e_calibrate "$intro" 300 "$introtool" show --frames 60

e2e_start_xvfb 800x600x24
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/capture.raw" e2e_background "$intro" >/dev/null 2>"$work/intro.err"
intro_pid=$E2E_PID

# The disk driver writes in real time: 3.5 s of 44.1 kHz 16-bit stereo (the device's and the
# stream's leading silence, a second and more of song, and the tail left out below).
captured_enough() {
  e2e_running "$intro_pid" && [ "$(stat -c %s "$work/capture.raw" 2>/dev/null || echo 0)" -ge 617400 ]
}
e2e_wait_for 20 captured_enough || {
  echo "FAIL: $(stat -c %s "$work/capture.raw" 2>/dev/null || echo no) bytes captured in $(e2e_ms 20) ms: $(cat "$work/intro.err")"
  exit 1
}
# The show's window is ours alone on this display (no window manager): the key goes to it.
window=$(e2e_x xdotool search --onlyvisible --name '^DXapp$' 2>/dev/null | head -n 1)
[ -n "$window" ] && e2e_x xdotool windowfocus --sync "$window" 2>/dev/null
e2e_x xdotool keydown Escape keyup Escape
e2e_wait_exit "$intro_pid" 10 || { echo "FAIL: intro still runs $(e2e_ms 10) ms after ESC"; exit 1; }
[ "$E2E_STATUS" -eq 0 ] || { echo "FAIL: intro exited with $E2E_STATUS"; cat "$work/intro.err"; exit 1; }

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
