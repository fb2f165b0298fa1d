#!/usr/bin/env bash
# e2e_windows_wine.sh -- the Windows programs under Wine on a virtual 640x480 display: intro.exe
# takes the screen and draws the show, plays its music into a PulseAudio null sink, ends after
# the exit fade on SPACE twice and at once on ESC, and runs silent without a sound device;
# introtool.exe draws through the real Direct3D 8 device, and its frames and device trace are
# compared with the Linux software device's.
# Usage: bash e2e_windows_wine.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]
#   LINUX_BUILD_DIR holds the Linux introtool; WINDOWS_BUILD_DIR defaults to build/windows of
#   this checkout. Exit 77 = skipped: the Windows build, Wine or another tool is missing.
set -u

linux_build=${1:?usage: e2e_windows_wine.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]}
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
windows_build=${2:-${INTRO_WINDOWS_BUILD:-$source_dir/build/windows}}
intro_exe=$windows_build/intro.exe
introtool_exe=$windows_build/introtool.exe
introtool=$linux_build/introtool

skip() {
  echo "SKIP: $*"
  exit 77
}
[ -f "$intro_exe" ] && [ -f "$introtool_exe" ] || skip "no Windows build in $windows_build (cmake --preset windows)"
[ -x "$introtool" ] || skip "no Linux introtool in $linux_build"
# The Windows programs are the same in every suite: they run once, against the plain build.
if ldd "$introtool" 2>/dev/null | grep -qE 'lib(asan|tsan|ubsan)'; then
  skip "the Linux reference is a sanitizer build; the Wine test runs with the plain build"
fi
for tool in wine wineboot wineserver Xvfb xdotool import compare convert; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
started=()
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
  [ -d "$work/prefix" ] && WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# Polls a command every 100 ms for up to $1 seconds.
wait_for() {
  local tries=$(($1 * 10))
  shift
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# --- A display of exactly 640x480x24, so the full-screen mode the show asks for exists.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
started+=($!)
wait_for 10 test -s "$work/display" || skip "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY

# --- A fresh Wine prefix; the X11 driver leaves the window unmanaged, as full screen wants.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
wineboot -i >"$work/wineboot.log" 2>&1 || skip "wineboot failed: $(tail -n 3 "$work/wineboot.log")"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
  skip "cannot set the X11 driver's Managed value"
# Direct3D runs on the program's own thread. The show keeps its device alive until the process
# ends (the copper texture is never released), and Wine 8 sometimes crashes while it ends a
# process whose device still has its separate command-stream thread.
wine reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f >/dev/null 2>&1 ||
  skip "cannot set the Direct3D csmt value"
wineserver -w

# --- A PulseAudio server of our own with a null sink, so DirectSound has a device. It runs as
# the calling user (root included) on a private socket; PULSE_SERVER points Wine at it.
sound=0
if command -v pulseaudio >/dev/null && command -v parecord >/dev/null && command -v sox >/dev/null; then
  mkdir -p "$work/pulse"
  XDG_RUNTIME_DIR=$work/pulse HOME=$work/pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no -L "module-null-sink sink_name=introsink rate=44100" \
    -L "module-native-protocol-unix socket=$work/pulse/socket auth-anonymous=1" >"$work/pulse.log" 2>&1 &
  started+=($!)
  if wait_for 10 env PULSE_SERVER="unix:$work/pulse/socket" pactl info >/dev/null 2>&1; then
    sound=1
  else
    echo "note: PulseAudio did not start, the sound checks are left out: $(tail -n 2 "$work/pulse.log")"
  fi
else
  echo "note: pulseaudio, parecord or sox missing, the sound checks are left out"
fi
with_sound="unix:$work/pulse/socket"
without_sound="unix:$work/no-such-socket"

# --- What a screenshot of the running show must contain.
row_non_black() { # fraction of non-black pixels in row $2 of picture $1
  convert "$1" -crop "640x1+0+$2" +repage -fill white +opaque black -colorspace gray -format "%[fx:mean]" info:
}
row_peak() { # brightest channel value (0..1) in row $2 of $1, columns 0..499 (the signature is right)
  convert "$1" -crop "500x1+0+$2" +repage -format "%[fx:maxima]" info:
}
menu_text() { # fraction of near-white pixels where the option rows are
  convert "$1" -crop "260x150+180+180" +repage -fx "min(min(r,g),b) > 0.7 ? 1 : 0" -colorspace gray \
    -format "%[fx:mean]" info:
}
# The black band row between each copper line and the open middle, the copper lines, and text.
shows_scene() {
  local shot=$1
  awk -v a="$(row_peak "$shot" 113)" -v b="$(row_peak "$shot" 382)" -v c="$(row_non_black "$shot" 112)" \
    -v d="$(row_non_black "$shot" 383)" -v t="$(menu_text "$shot")" \
    'BEGIN { exit !(a == 0 && b == 0 && c > 0.9 && d > 0.9 && t > 0.01) }'
}
# Takes screenshots until one shows the scene (up to $1 seconds); leaves it in $2.
wait_for_scene() {
  local tries=$1 shot=$2
  while ((tries-- > 0)); do
    import -window root "$shot" 2>/dev/null && shows_scene "$shot" && return 0
    sleep 1
  done
  return 1
}

# Starts intro.exe with PULSE_SERVER=$1; sets intro_pid and intro_window.
start_intro() {
  PULSE_SERVER=$1 wine "$intro_exe" >"$work/intro.out" 2>&1 &
  intro_pid=$!
  started+=("$intro_pid")
  intro_window=""
  local tries=300
  while ((tries-- > 0)) && [ -z "$intro_window" ]; do
    intro_window=$(xdotool search --name '^DXapp$' 2>/dev/null | head -n 1)
    [ -n "$intro_window" ] || sleep 0.1
  done
  [ -n "$intro_window" ] || return 1
  # No window manager gives the unmanaged window the keyboard: give it explicitly.
  xdotool windowfocus "$intro_window" 2>/dev/null
  return 0
}
# Holds a key for a moment, as a person would (a tap could fall between two frames).
press() {
  xdotool windowfocus "$intro_window" 2>/dev/null
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
}
# Waits up to $2 seconds for intro.exe to end; sets intro_status (or stops it and fails).
expect_exit() {
  local what=$1 seconds=$2
  if wait_for "$seconds" eval '! kill -0 "$intro_pid" 2>/dev/null'; then
    wait "$intro_pid"
    intro_status=$?
    return 0
  fi
  fail "$what: intro.exe still running after $seconds s"
  kill "$intro_pid" 2>/dev/null
  wait "$intro_pid" 2>/dev/null
  intro_status=-1
  return 1
}
still_running() { kill -0 "$intro_pid" 2>/dev/null; }

# --- 1. The show draws, plays, and SPACE twice ends it after the exit fade.
server=$without_sound
[ "$sound" -eq 1 ] && server=$with_sound
if start_intro "$server"; then
  if wait_for_scene 60 "$work/menu.png"; then
    pass "intro.exe draws the black bands, the copper lines and the menu text"
  else
    fail "intro.exe: no screenshot within 60 s shows the scene"
  fi
  if [ "$sound" -eq 1 ]; then
    PULSE_SERVER=$with_sound parecord -d introsink.monitor --file-format=wav "$work/music.wav" 2>/dev/null &
    recorder=$!
    sleep 3
    kill "$recorder" 2>/dev/null
    wait "$recorder" 2>/dev/null
    rms=$(sox "$work/music.wav" -n stats 2>&1 | awk '/RMS lev dB/ { print $4 }')
    if awk -v r="$rms" 'BEGIN { exit !(r != "-inf" && r > -50) }'; then
      pass "intro.exe plays its music through DirectSound (RMS $rms dB in the null sink)"
    else
      fail "intro.exe: the null sink stayed silent (RMS ${rms:-?} dB)"
    fi
  fi
  press space
  sleep 1
  if still_running; then
    pass "the first SPACE does not end the show"
  else
    fail "intro.exe ended on the first SPACE"
  fi
  import -window root "$work/credits.png" 2>/dev/null
  press space
  if expect_exit "SPACE twice" 60; then
    if [ "$intro_status" -eq 0 ]; then
      pass "SPACE twice: the exit fade runs and intro.exe ends with status 0"
    else
      fail "SPACE twice: status $intro_status"
    fi
  fi
else
  fail "intro.exe: no DXapp window within 30 s ($(tail -n 3 "$work/intro.out"))"
fi

# --- 2. ESC ends it at once, here on a machine without a sound device (the show runs silent).
if start_intro "$without_sound"; then
  if wait_for_scene 60 "$work/silent.png"; then
    pass "without a sound device intro.exe runs silent and draws the scene"
  else
    fail "without a sound device: no screenshot within 60 s shows the scene"
  fi
  begin=$(date +%s%N)
  press Escape
  if expect_exit "ESC" 10; then
    took=$((($(date +%s%N) - begin) / 1000000))
    if [ "$intro_status" -eq 0 ]; then
      pass "ESC: intro.exe ends with status 0 after $took ms"
    else
      fail "ESC: status $intro_status"
    fi
  fi
else
  fail "intro.exe without sound: no DXapp window within 30 s"
fi

# --- 3. introtool.exe on the real Direct3D 8 device against the Linux software device: the
# same device calls byte for byte, and the same pixels within a small colour tolerance.
# Tolerance: 2 % (5 of 255 steps) per pixel. Beside it, the pixels that are black on one side
# only: any beyond the tolerance would be a coverage difference, those within it are rounding.
worst_pae=0
compare_frame() { # $1 = run name, $2 = frame number (six digits)
  local a=$work/$1/soft/frame-$2.png b=$work/$1/d3d8/frame-$2.png
  if [ ! -f "$a" ] || [ ! -f "$b" ]; then
    fail "$1, frame $2: missing picture"
    return
  fi
  local differing beyond pae psnr coverage steps summary
  differing=$(compare -metric AE "$a" "$b" null: 2>&1)
  beyond=$(compare -fuzz 2% -metric AE "$a" "$b" null: 2>&1)
  pae=$(compare -metric PAE "$a" "$b" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
  psnr=$(compare -metric PSNR "$a" "$b" null: 2>&1)
  convert "$a" -fill white +opaque black "$work/mask-a.png"
  convert "$b" -fill white +opaque black "$work/mask-b.png"
  coverage=$(compare -metric AE "$work/mask-a.png" "$work/mask-b.png" null: 2>&1)
  steps=$(awk -v p="$pae" 'BEGIN { printf "%d", p * 255 + 0.5 }')
  ((steps > worst_pae)) && worst_pae=$steps
  summary="$1, frame $2: $differing pixels differ, worst by $steps/255, PSNR $psnr dB, black on one side only: $coverage"
  if [ "$beyond" = "0" ]; then
    pass "$summary"
  else
    fail "$summary, $beyond beyond the tolerance"
  fi
}
# $1 = run name, $2 = frames, $3 = PNG interval, $4 = key script, then the frames to compare.
run_both() {
  local name=$1 frames=$2 every=$3 keys=$4
  shift 4
  mkdir -p "$work/$name/d3d8" "$work/$name/soft"
  wine "$introtool_exe" show --frames "$frames" --keys "$keys" --png-every "$every" \
    --png-dir "$work/$name/d3d8" --trace "$work/$name/d3d8.trace" >"$work/introtool-exe.out" 2>&1 || {
    fail "$name: introtool.exe show failed: $(tail -n 3 "$work/introtool-exe.out")"
    return
  }
  "$introtool" show --frames "$frames" --keys "$keys" --png-every "$every" --png-dir "$work/$name/soft" \
    --trace "$work/$name/soft.trace" || fail "$name: the Linux introtool show failed"
  if cmp -s "$work/$name/d3d8.trace" "$work/$name/soft.trace"; then
    pass "$name: the device trace of introtool.exe equals the Linux one ($(wc -l <"$work/$name/soft.trace") lines)"
  else
    fail "$name: the device traces differ: $(cmp "$work/$name/d3d8.trace" "$work/$name/soft.trace" 2>&1)"
  fi
  for frame in "$@"; do compare_frame "$name" "$(printf %06d "$frame")"; done
  rm -f "$work/$name"/*.trace
}
# The first composed frame; the show left alone; then the menu driven (a cursor move, an option
# switched), the credits page's cross-fade and the exit fade that ends the run by itself.
run_both first 17 17 "" 17
run_both alone 1000 100 "" 100 200 300 400 500 600 700 800 900 1000
run_both keys 400 10 "DOWN@30-31,RETURN@40,UP@60,SPACE@100-101,SPACE@180-182" 50 90 130 170 200 250 300
echo "worst colour difference over the compared frames: $worst_pae/255"

# INTRO_E2E_KEEP=DIR keeps the screenshots and both devices' frames for a look.
if [ -n "${INTRO_E2E_KEEP:-}" ]; then
  mkdir -p "$INTRO_E2E_KEEP"
  cp "$work"/*.png "$INTRO_E2E_KEEP/" 2>/dev/null
  for run in first alone keys; do cp -r "$work/$run" "$INTRO_E2E_KEEP/" 2>/dev/null; done
fi

if [ "$failures" -eq 0 ]; then
  echo "PASS: e2e_windows_wine"
  exit 0
fi
echo "FAILED: $failures check(s)"
exit 1
