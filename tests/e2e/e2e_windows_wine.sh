#!/usr/bin/env bash
# e2e_windows_wine.sh -- the Windows programs under Wine with its default settings (Direct3D's
# command-stream thread on) on a virtual 640x480 display: intro.exe takes the screen and draws
# the show, plays its music into a PulseAudio null sink, goes to the credits page on one SPACE
# and runs on, ends after the exit fade on the second SPACE and at once on ESC, and runs silent
# without a sound device; every way of ending it, and introtool.exe's, is repeated 20 times and
# must end cleanly (status 0 within 3 s, everything released); on a 1280x1024 desktop intro.exe
# draws the show twice the size, centred; introtool.exe draws through the real Direct3D 8
# device, and its frames and device trace are compared with the Linux software device's; a
# whole release patched into intro.exe shows its title and logo and plays its song.
# Every deadline (the 3 s above included) is for a plain build on an idle machine and grows
# with the slowness factor of e2e_lib.sh; every wait polls for what it waits for. intro.exe
# --help answers, and an unknown option is refused, without a window.
# Usage: bash e2e_windows_wine.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]
#   LINUX_BUILD_DIR holds the Linux introtool; WINDOWS_BUILD_DIR defaults to build/windows of
#   this checkout. Exit 77 = skipped: the Windows build, Wine or another tool is missing.
set -u
. "$(dirname "$0")/e2e_lib.sh"

linux_build=${1:?usage: e2e_windows_wine.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]}
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
windows_build=${2:-${INTRO_WINDOWS_BUILD:-$source_dir/build/windows}}
intro_exe=$windows_build/intro.exe
introtool_exe=$windows_build/introtool.exe
introtool=$linux_build/introtool

[ -f "$intro_exe" ] && [ -f "$introtool_exe" ] || e2e_skip "no Windows build in $windows_build (cmake --preset windows)"
[ -x "$introtool" ] || e2e_skip "no Linux introtool in $linux_build"
# The Windows programs are the same in every suite: they run once, against the plain build.
if ldd "$introtool" 2>/dev/null | grep -qE 'lib(asan|tsan|ubsan)'; then
  e2e_skip "the Linux reference is a sanitizer build; the Wine test runs with the plain build"
fi
e2e_require wine wineboot wineserver Xvfb xdotool import compare convert
e2e_init e2e_windows_wine
work=$E2E_WORK
# The Wine server of our prefix goes before the prefix does.
wine_cleanup() {
  [ -d "$work/prefix" ] && WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
  e2e_cleanup
}
trap wine_cleanup EXIT

# The calibration: 60 frames of the show on the Linux software device take about 0.3 s on an
# idle core (Wine's start-up and Direct3D cost more, but grow alike with the load).
e2e_calibrate "$introtool" 300 "$introtool" show --frames 60

# --- A display of exactly 640x480x24, so the full-screen mode the show asks for exists. Keys
# are held down until what they do is seen (press, below), so the server repeats none.
e2e_start_xvfb 640x480x24 -r

# --- A fresh Wine prefix; the X11 driver leaves the window unmanaged, as full screen wants.
# Direct3D keeps Wine's defaults, its command-stream thread included, as every Wine user has it.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
wineboot -i >"$work/wineboot.log" 2>&1 || e2e_skip "wineboot failed: $(tail -n 3 "$work/wineboot.log")"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
  e2e_skip "cannot set the X11 driver's Managed value"
wineserver -w
# One server for all the runs below, so each run does not start its own.
wineserver -p 60

# --- The command line: --help answers on the caller's output and an unknown option is refused
# with one line and status 2; neither opens a window.
for run in "--help 0 help.out ^Usage: intro.exe \[OPTIONS\]" "--help 0 help.out maker.html" \
  "--no-such-option 2 refused.err ^intro.exe: unknown option '--no-such-option' (see 'intro.exe --help')$"; do
  read -r option expected file pattern <<<"$run"
  timeout "$(($(e2e_ms 60) / 1000))" wine "$intro_exe" "$option" >"$work/help.out" 2>"$work/refused.err"
  status=$?
  if [ "$status" = "$expected" ] && tr -d '\r' <"$work/$file" | grep -q -- "$pattern" &&
    ! e2e_x xdotool search --name '^DXapp$' >/dev/null 2>&1; then
    e2e_pass "intro.exe $option: status $status, '$pattern'"
  else
    e2e_fail "intro.exe $option: status $status (expected $expected), no '$pattern' in: $(head -c 300 "$work/$file")"
  fi
done

# --- A PulseAudio server of our own with a null sink, so DirectSound has a device. It runs as
# the calling user (root included) on a private socket; PULSE_SERVER points Wine at it.
sound=0
if command -v pulseaudio >/dev/null && command -v parecord >/dev/null && command -v sox >/dev/null; then
  mkdir -p "$work/pulse"
  XDG_RUNTIME_DIR=$work/pulse HOME=$work/pulse e2e_background pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no -L "module-null-sink sink_name=introsink rate=44100" \
    -L "module-native-protocol-unix socket=$work/pulse/socket auth-anonymous=1" >"$work/pulse.log" 2>&1
  if e2e_wait_for 10 env PULSE_SERVER="unix:$work/pulse/socket" pactl info >/dev/null 2>&1; then
    sound=1
  else
    echo "note: PulseAudio did not start, the sound checks are left out: $(tail -n 2 "$work/pulse.log")"
  fi
else
  echo "note: pulseaudio, parecord or sox missing, the sound checks are left out"
fi
with_sound="unix:$work/pulse/socket"
without_sound="unix:$work/no-such-socket"

# Three seconds of what the null sink plays (44100 Hz, 16-bit stereo), as a WAV file $1: the
# recorder runs until the file holds them.
record_sink() {
  local wav=$1
  PULSE_SERVER=$with_sound e2e_background parecord -d introsink.monitor --file-format=wav "$wav" 2>/dev/null
  local recorder=$E2E_PID
  e2e_wait_for 10 eval '(($(stat -c %s "$wav" 2>/dev/null || echo 0) >= 44 + 3 * 44100 * 4))' ||
    echo "note: the recorder took longer than $(e2e_ms 10) ms for 3 s of sound"
  kill "$recorder" 2>/dev/null
  wait "$recorder" 2>/dev/null
}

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
# The black band row between each copper line and the open middle, and the copper lines; the
# scene has the option rows' near-white text as well.
shows_bands() {
  local shot=$1
  awk -v a="$(row_peak "$shot" 113)" -v b="$(row_peak "$shot" 382)" -v c="$(row_non_black "$shot" 112)" \
    -v d="$(row_non_black "$shot" 383)" 'BEGIN { exit !(a == 0 && b == 0 && c > 0.9 && d > 0.9) }'
}
shows_scene() { shows_bands "$1" && awk -v t="$(menu_text "$1")" 'BEGIN { exit !(t > 0.01) }'; }
# Where the show's picture is on the display: the whole 640x480 one until section 3 moves on.
area=640x480+0+0
# The scene, with the menu page (before the first SPACE) or the credits page (after it).
shows_menu() { shows_scene "$1" && e2e_shows_page menu "$area" "$1"; }
shows_credits() { e2e_running "$intro_pid" && e2e_shows_page credits "$area" "$1" && e2e_running "$intro_pid"; }
# The picture at most half as bright as it was on the credits page ($faded_from, a mean
# brightness): the exit fade is under way; or the program has ended.
mean_brightness() { convert "$1" -colorspace gray -format "%[fx:mean]" info: 2>/dev/null; }
fading_or_ended() {
  e2e_ended "$intro_pid" && return 0
  e2e_shot "$work/fading.png" || return 1
  awk -v now="$(mean_brightness "$work/fading.png")" -v before="$faded_from" \
    'BEGIN { exit !(now != "" && now < before / 2) }'
}

# Starts intro.exe (or the program $2) with PULSE_SERVER=$1; sets intro_pid and intro_window.
find_window() {
  intro_window=$(e2e_x xdotool search --name '^DXapp$' 2>/dev/null | head -n 1)
  [ -n "$intro_window" ]
}
start_intro() {
  PULSE_SERVER=$1 e2e_background wine "${2:-$intro_exe}" >"$work/intro.out" 2>&1
  intro_pid=$E2E_PID
  intro_window=""
  e2e_wait_for 30 find_window || return 1
  # No window manager gives the unmanaged window the keyboard: give it explicitly.
  e2e_x xdotool windowfocus "$intro_window" 2>/dev/null
  return 0
}
# Holds the key $1 down until what it does is seen (CHECK... succeeds within $2 scaled seconds),
# as a person would: the program reads the key's state once a frame, and a tap could fall
# between two frames. Fails when it is not seen.
press() {
  local key=$1 seconds=$2 seen=0
  shift 2
  e2e_x xdotool windowfocus "$intro_window" 2>/dev/null
  e2e_x xdotool keydown "$key"
  e2e_wait_for "$seconds" "$@" && seen=1
  e2e_x xdotool keyup "$key"
  ((seen))
}
# Waits up to $2 scaled seconds for intro.exe to end; sets intro_status (or stops it and fails).
expect_exit() {
  local what=$1 seconds=$2
  if e2e_wait_exit "$intro_pid" "$seconds"; then
    intro_status=$E2E_STATUS
    return 0
  fi
  e2e_fail "$what: intro.exe still running after $(e2e_ms "$seconds") ms"
  kill "$intro_pid" 2>/dev/null
  wait "$intro_pid" 2>/dev/null
  intro_status=-1
  return 1
}
ended() { e2e_ended "$intro_pid"; }

# --- 1. The show draws and plays; one SPACE moves to the credits page and the show runs on; the
# second ends it after the exit fade.
server=$without_sound
[ "$sound" -eq 1 ] && server=$with_sound
if start_intro "$server"; then
  if e2e_wait_for_shot 60 "$work/menu.png" shows_menu; then
    e2e_pass "intro.exe draws the black bands, the copper lines and the menu page"
  else
    e2e_fail "intro.exe: no screenshot within $(e2e_ms 60) ms shows the scene with the menu page (the last: $(e2e_page "$work/menu.png"))"
  fi
  if [ "$sound" -eq 1 ]; then
    record_sink "$work/music.wav"
    rms=$(sox "$work/music.wav" -n stats 2>&1 | awk '/RMS lev dB/ { print $4 }')
    if awk -v r="$rms" 'BEGIN { exit !(r != "-inf" && r > -50) }'; then
      e2e_pass "intro.exe plays its music through DirectSound (RMS $rms dB in the null sink)"
    else
      e2e_fail "intro.exe: the null sink stayed silent (RMS ${rms:-?} dB)"
    fi
  fi
  # SPACE held until a screenshot shows the credits page: held, it counts as one press.
  if press space 10 e2e_shot_shows "$work/credits.png" shows_credits; then
    e2e_pass "the first SPACE does not end the show: intro.exe runs on and shows the credits page"
    faded_from=$(mean_brightness "$work/credits.png")
    if press space 10 fading_or_ended && expect_exit "SPACE twice" 60; then
      if [ "$intro_status" -eq 0 ]; then
        e2e_pass "SPACE twice: the exit fade runs and intro.exe ends with status 0"
      else
        e2e_fail "SPACE twice: status $intro_status"
      fi
    elif e2e_running "$intro_pid"; then
      e2e_fail "the second SPACE: no exit fade within $(e2e_ms 10) ms"
    fi
  elif ended; then
    wait "$intro_pid"
    e2e_fail "intro.exe ended on the first SPACE (status $?)"
  else
    e2e_fail "the first SPACE: no screenshot within $(e2e_ms 10) ms shows the credits page (the last: $(e2e_page "$work/credits.png"))"
  fi
  ended || { kill "$intro_pid" 2>/dev/null; wait "$intro_pid" 2>/dev/null; }
else
  e2e_fail "intro.exe: no DXapp window within $(e2e_ms 30) ms ($(tail -n 3 "$work/intro.out"))"
fi

# --- 2. ESC ends it at once, here on a machine without a sound device (the show runs silent).
if start_intro "$without_sound"; then
  if e2e_wait_for_shot 60 "$work/silent.png" shows_scene; then
    e2e_pass "without a sound device intro.exe runs silent and draws the scene"
  else
    e2e_fail "without a sound device: no screenshot within $(e2e_ms 60) ms shows the scene"
  fi
  begin=$(e2e_now_ms)
  press Escape 10 ended
  if expect_exit "ESC" 1; then
    took=$(($(e2e_now_ms) - begin))
    if [ "$intro_status" -eq 0 ]; then
      e2e_pass "ESC: intro.exe ends with status 0 after $took ms"
    else
      e2e_fail "ESC: status $intro_status"
    fi
  fi
else
  e2e_fail "intro.exe without sound: no DXapp window within $(e2e_ms 30) ms"
fi

# --- 3. A desktop that has no 640x480 mode: the show runs in a borderless window over the
# whole desktop, its picture at the largest whole scale (x2 on 1280x1024), centred on black.
# (Wine stretches a windowed device's picture with bilinear filtering, so the x2 picture is
# checked by its place and content, not for 2x2 blocks.)
e2e_background Xvfb -displayfd 4 -screen 0 1280x1024x24 -r -nolisten tcp 4>"$work/display2" 2>"$work/xvfb2.log"
if e2e_wait_for 10 test -s "$work/display2"; then
  saved_display=$E2E_DISPLAY
  # Wine keeps the desktop's size from the display its session started on: a new session here.
  wineserver -k
  wineserver -w
  E2E_DISPLAY=":$(head -n 1 "$work/display2")"
  export DISPLAY=$E2E_DISPLAY
  area=$(e2e_show_area)
  if start_intro "$without_sound"; then
    big=$work/big.png
    # The picture's area, each 2x2 block averaged back to one pixel: the copper lines and the
    # menu text where they are at 640x480; the black band rows only dark (the filtering
    # brings in a little of the copper lines beside them).
    shows_big_scene() {
      convert "$big" -crop "$area" +repage -scale 640x480 "$work/big-half.png" || return 1
      local half=$work/big-half.png
      awk -v a="$(row_peak "$half" 113)" -v b="$(row_peak "$half" 382)" -v c="$(row_non_black "$half" 112)" \
        -v d="$(row_non_black "$half" 383)" -v t="$(menu_text "$half")" \
        'BEGIN { exit !(a < 0.5 && b < 0.5 && c > 0.9 && d > 0.9 && t > 0.01) }'
    }
    if e2e_wait_for_shot 60 "$big" shows_big_scene; then
      e2e_pass "1280x1024: the scene is drawn in the centred $area area"
      border=$(convert "$big" \( -clone 0 -crop 1280x32+0+0 \) \( -clone 0 -crop 1280x32+0+992 \) -delete 0 \
        -append -format "%[fx:maxima]" info:)
      if awk -v b="$border" 'BEGIN { exit !(b == 0) }'; then
        e2e_pass "1280x1024: black above and below the picture"
      else
        e2e_fail "1280x1024: the bands above and below the picture are not black (peak $border)"
      fi
    else
      e2e_fail "1280x1024: no screenshot within $(e2e_ms 60) ms shows the scene x2 and centred"
    fi
    press Escape 3 ended
    if expect_exit "ESC on 1280x1024" 1; then
      if [ "$intro_status" -eq 0 ]; then
        e2e_pass "1280x1024: ESC ends intro.exe with status 0"
      else
        e2e_fail "1280x1024: ESC: status $intro_status"
      fi
    fi
  else
    e2e_fail "1280x1024: no DXapp window within $(e2e_ms 30) ms ($(tail -n 3 "$work/intro.out"))"
  fi
  wineserver -k
  wineserver -w
  E2E_DISPLAY=$saved_display
  export DISPLAY=$E2E_DISPLAY
  area=640x480+0+0
  wineserver -p 60
else
  e2e_fail "the 1280x1024 Xvfb did not start: $(tail -n 3 "$work/xvfb2.log")"
fi

# --- 4. Every way of ending, 20 times each: status 0 within 3 s (scaled) of ESC (of the end of
# the exit fade after SPACE twice; of its device's release for introtool.exe), no hang, and
# nothing left unreleased. Wine names what a program leaves behind in its DirectSound and
# Direct3D warnings ("N secondary buffers not released").
runs=${INTRO_WINE_RUNS:-20}
leak_debug="-all,err+all,warn+dsound,warn+d3d8,warn+d3d"
screen_drawn() { # anything but black on the root window
  local peak
  peak=$(e2e_x import -window root png:- 2>/dev/null | convert - -format "%[fx:maxima]" info: 2>/dev/null)
  awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0) }'
}
faded_out() { ! screen_drawn || ended; }
# Stops the run's intro.exe at once.
abandon_run() {
  kill -9 "$intro_pid" 2>/dev/null
  wait "$intro_pid" 2>/dev/null
}
# One run of intro.exe: PULSE_SERVER=$1, then once it draws either ESC ($2 = key) or SPACE to
# the credits page and SPACE again ($2 = fade). With fade the clock starts once the exit fade
# has made the screen black, otherwise at ESC. Prints the milliseconds from there to the end,
# or why the run failed.
ending_run() {
  local server=$1 how=$2 begin
  PULSE_SERVER=$server WINEDEBUG=$leak_debug e2e_background wine "$intro_exe" >"$work/run.out" 2>&1
  intro_pid=$E2E_PID
  intro_window=""
  e2e_wait_for 30 find_window || { echo "no window"; abandon_run; return 1; }
  e2e_wait_for 30 screen_drawn || { echo "nothing drawn"; abandon_run; return 1; }
  if [ "$how" = fade ]; then
    press space 10 e2e_shot_shows "$work/run-credits.png" shows_credits ||
      { echo "no credits page after the first SPACE"; abandon_run; return 1; }
    faded_from=$(mean_brightness "$work/run-credits.png")
    press space 10 fading_or_ended || { echo "no exit fade after the second SPACE"; abandon_run; return 1; }
    e2e_wait_for 30 faded_out || { echo "the exit fade did not end within $(e2e_ms 30) ms"; abandon_run; return 1; }
    begin=$(e2e_now_ms)
    e2e_wait_for 3 ended
  else
    begin=$(e2e_now_ms)
    press Escape 3 ended
  fi
  local took=$(($(e2e_now_ms) - begin))
  if e2e_running "$intro_pid"; then
    if e2e_wait_exit "$intro_pid" 10; then
      echo "ended only after $took+ ms (status $E2E_STATUS)"
    else
      abandon_run
      echo "hung (killed $(($(e2e_now_ms) - begin)) ms after the end was due)"
    fi
    return 1
  fi
  wait "$intro_pid"
  local status=$?
  ((status == 0)) || { echo "status $status after $took ms"; return 1; }
  grep -q "not released" "$work/run.out" && { echo "$(grep -m 1 "not released" "$work/run.out")"; return 1; }
  echo "$took"
  return 0
}
# One run of introtool.exe show --frames 17: the device is released once its trace has all the
# lines of the Linux one; from then on the program must end within 3 s (scaled).
tool_run() {
  rm -f "$work/t17.trace"
  WINEDEBUG=$leak_debug e2e_background wine "$introtool_exe" show --frames 17 --trace "$work/t17.trace" \
    >"$work/run.out" 2>&1
  local pid=$E2E_PID
  local size
  size=$(stat -c %s "$work/t17.linux.trace")
  e2e_wait_for 60 eval '[ "$(stat -c %s "$work/t17.trace" 2>/dev/null)" = "$size" ] || ! kill -0 "$pid" 2>/dev/null' ||
    { echo "no complete trace within $(e2e_ms 60) ms"; kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; return 1; }
  local begin
  begin=$(e2e_now_ms)
  if ! e2e_wait_exit "$pid" 3; then
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "still running $(($(e2e_now_ms) - begin)) ms after its device was released"
    return 1
  fi
  local took=$(($(e2e_now_ms) - begin))
  ((E2E_STATUS == 0)) || { echo "status $E2E_STATUS"; return 1; }
  cmp -s "$work/t17.trace" "$work/t17.linux.trace" || { echo "the trace differs from the Linux one"; return 1; }
  grep -q "not released" "$work/run.out" && { echo "$(grep -m 1 "not released" "$work/run.out")"; return 1; }
  echo "$took"
  return 0
}
# $1 = label, then the command; runs it $runs times and reports the clean ones and the slowest end.
repeat_runs() {
  local label=$1 clean=0 slowest=0 i why
  shift
  for ((i = 1; i <= runs; i++)); do
    if why=$("$@"); then
      clean=$((clean + 1))
      ((why > slowest)) && slowest=$why
    else
      echo "  $label, run $i: $why"
    fi
  done
  if ((clean == runs)); then
    e2e_pass "$label: $clean of $runs runs end cleanly (slowest end $slowest ms)"
  else
    e2e_fail "$label: only $clean of $runs runs end cleanly"
  fi
}
"$introtool" show --frames 17 --trace "$work/t17.linux.trace" >/dev/null || e2e_fail "the Linux introtool show failed"
if [ "$sound" -eq 1 ]; then
  repeat_runs "ESC with a sound device" ending_run "$with_sound" key
fi
repeat_runs "ESC without a sound device" ending_run "$without_sound" key
repeat_runs "SPACE twice (from the end of the exit fade)" ending_run "$server" fade
repeat_runs "introtool.exe show --frames 17" tool_run

# --- 5. introtool.exe on the real Direct3D 8 device against the Linux software device: the
# same device calls byte for byte, and the same pixels within a small colour tolerance.
# Tolerance: 2 % (5 of 255 steps) per pixel. Beside it, the pixels that are black on one side
# only: any beyond the tolerance would be a coverage difference, those within it are rounding.
worst_pae=0
compare_frame() { # $1 = run name, $2 = frame number (six digits)
  local a=$work/$1/soft/frame-$2.png b=$work/$1/d3d8/frame-$2.png
  if [ ! -f "$a" ] || [ ! -f "$b" ]; then
    e2e_fail "$1, frame $2: missing picture"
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
    e2e_pass "$summary"
  else
    e2e_fail "$summary, $beyond beyond the tolerance"
  fi
}
# $1 = run name, $2 = frames, $3 = PNG interval, $4 = key script, then the frames to compare.
run_both() {
  local name=$1 frames=$2 every=$3 keys=$4
  shift 4
  mkdir -p "$work/$name/d3d8" "$work/$name/soft"
  wine "$introtool_exe" show --frames "$frames" --keys "$keys" --png-every "$every" \
    --png-dir "$work/$name/d3d8" --trace "$work/$name/d3d8.trace" >"$work/introtool-exe.out" 2>&1 || {
    e2e_fail "$name: introtool.exe show failed: $(tail -n 3 "$work/introtool-exe.out")"
    return
  }
  "$introtool" show --frames "$frames" --keys "$keys" --png-every "$every" --png-dir "$work/$name/soft" \
    --trace "$work/$name/soft.trace" || e2e_fail "$name: the Linux introtool show failed"
  if cmp -s "$work/$name/d3d8.trace" "$work/$name/soft.trace"; then
    e2e_pass "$name: the device trace of introtool.exe equals the Linux one ($(wc -l <"$work/$name/soft.trace") lines)"
  else
    e2e_fail "$name: the device traces differ: $(cmp "$work/$name/d3d8.trace" "$work/$name/soft.trace" 2>&1)"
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

# --- The maker's kit in introtool.exe: dump then patch gives intro.exe back byte for byte, and a
# release patched into introtool.exe makes, call for call, the device trace that the Linux
# introtool makes of the same text with show --text.
cp "$source_dir/tests/e2e/skybound_release.txt" "$work/release.txt"
wine "$introtool_exe" text dump "$intro_exe" --out "$work/intro.txt" >/dev/null 2>&1 &&
  wine "$introtool_exe" text patch "$intro_exe" "$work/intro.txt" --out "$work/intro-same.exe" >/dev/null 2>&1 &&
  cmp -s "$intro_exe" "$work/intro-same.exe" &&
  e2e_pass "text: introtool.exe dumps and patches intro.exe back byte for byte" ||
  e2e_fail "text: the dump and patch of intro.exe by introtool.exe is not byte-identical"
mkdir -p "$work/text"
if wine "$introtool_exe" text patch "$introtool_exe" "$work/release.txt" --out "$work/text/introtool.exe" \
    >/dev/null 2>&1; then
  wine "$work/text/introtool.exe" show --frames 120 --trace "$work/text/d3d8.trace" >/dev/null 2>&1 ||
    e2e_fail "text: the patched introtool.exe show failed"
  "$introtool" show --text "$work/release.txt" --frames 120 --trace "$work/text/soft.trace" ||
    e2e_fail "text: the Linux show --text failed"
  if cmp -s "$work/text/d3d8.trace" "$work/text/soft.trace"; then
    e2e_pass "text: the patched introtool.exe draws the release as show --text does"
  else
    e2e_fail "text: the patched introtool.exe draws another trace than show --text"
  fi
else
  e2e_fail "text: introtool.exe could not patch itself into a new file"
fi

# A whole release (examples/skybound: PNG logo, GIF signature, song, ring, texts) patched into
# intro.exe is what the running program shows and plays: the title's place on the screen matches
# the Linux show --release frame (the balls that pass behind it aside) and not the unpatched
# program's title; the logo's place has the new logo's colours, none of the old one's warm ones;
# and the sound it plays is found, sample for sample, in music --release (and far less in the old
# song, which shares its drum parts).
title_differs() { # pixels of the title's place that differ between pictures $1 and $2
  convert "$1" -crop 300x30+170+128 +repage "$work/title-a.png"
  convert "$2" -crop 300x30+170+128 +repage "$work/title-b.png"
  compare -fuzz 20% -metric AE "$work/title-a.png" "$work/title-b.png" null: 2>&1
}
logo_colours() { # fractions of the logo's band that are warm (the old logo) and sky blue (the new)
  convert "$1" -crop 640x80+0+20 +repage -fx "(r > 0.5 && b < 0.45) ? 1 : 0" -colorspace gray -format "%[fx:mean] " info:
  convert "$1" -crop 640x80+0+20 +repage -fx "(b > 0.8 && r < 0.6 && g > 0.3) ? 1 : 0" -colorspace gray \
    -format "%[fx:mean]" info:
}
whole=$source_dir/examples/skybound/release.txt
if wine "$introtool_exe" release patch "$intro_exe" "$whole" --out "$work/text/intro.exe" \
    >/dev/null 2>&1; then
  "$introtool" show --release "$whole" --frames 200 --png-every 200 --png-dir "$work/text/soft" 2>/dev/null ||
    e2e_fail "release: the Linux show --release failed"
  reference=$work/text/soft/frame-000200.png
  # The title matches the reference but for the balls that pass behind it (under 600 of 9000
  # pixels; the unpatched title differs in about 2000).
  shows_release() { shows_scene "$1" && (($(title_differs "$1" "$reference") < 600)); }
  server=$without_sound
  [ "$sound" -eq 1 ] && server=$with_sound
  if start_intro "$server" "$work/text/intro.exe"; then
    shown=0
    e2e_wait_for_shot 60 "$work/release.png" shows_release && shown=1
    [ "$sound" -eq 1 ] && record_sink "$work/release-music.wav"
    patched=$(title_differs "$work/release.png" "$reference")
    unpatched=$(title_differs "$work/menu.png" "$reference")
    if ((shown && unpatched >= 1000)); then
      e2e_pass "release: the patched intro.exe shows the release's title ($patched of 9000 pixels differ from show --release, $unpatched for the unpatched program)"
    else
      e2e_fail "release: no screenshot of the patched intro.exe within $(e2e_ms 60) ms shows the release's title ($patched of 9000 pixels differ from show --release, $unpatched for the unpatched program)"
    fi
    read -r new_warm new_blue <<<"$(logo_colours "$work/release.png")"
    read -r ref_warm ref_blue <<<"$(logo_colours "$reference")"
    read -r old_warm old_blue <<<"$(logo_colours "$work/menu.png")"
    if awk -v w="$new_warm" -v b="$new_blue" -v rb="$ref_blue" -v ow="$old_warm" \
        'BEGIN { exit !(w < 0.002 && ow > 0.03 && b > rb / 2) }'; then
      e2e_pass "release: the patched intro.exe draws the new logo (warm $new_warm, blue $new_blue; show --release blue $ref_blue; the old logo warm $old_warm)"
    else
      e2e_fail "release: the logo's place is not the new logo's (warm $new_warm, blue $new_blue; show --release blue $ref_blue; the old logo warm $old_warm)"
    fi
    if [ "$sound" -eq 1 ]; then
      "$introtool" music --release "$whole" --seconds 90 --out "$work/text/release.wav" 2>/dev/null
      "$introtool" music --seconds 90 --out "$work/text/own.wav"
      # Stretches of 64 stereo frames of the capture, looked up in both renders.
      found=$(python3 - "$work/release-music.wav" "$work/text/release.wav" "$work/text/own.wav" <<'PY'
import sys
def pcm(path):
    data = open(path, 'rb').read()
    return data[data.find(b'data') + 8:]
capture, new, old = (pcm(p) for p in sys.argv[1:])
stretches = [capture[at:at + 256] for at in range(0, len(capture) - 256, 8192)]
stretches = [s for s in stretches if s.count(0) < 128]
print(len(stretches), sum(s in new for s in stretches), sum(s in old for s in stretches))
PY
)
      read -r heard in_new in_old <<<"$found"
      # Where only the drums play (their parts are the same in both songs) a stretch is in both.
      if ((heard > 0 && in_new * 2 > heard && in_new > 4 * in_old)); then
        e2e_pass "release: the patched intro.exe plays the new song ($in_new of $heard captured stretches are in music --release, $in_old in the old song)"
      else
        e2e_fail "release: the patched intro.exe does not play the new song ($in_new of $heard captured stretches in music --release, $in_old in the old song)"
      fi
    fi
    press Escape 10 ended
    expect_exit "ESC in the patched intro.exe" 1 && ((intro_status != 0)) &&
      e2e_fail "release: the patched intro.exe ended with status $intro_status"
  else
    e2e_fail "release: the patched intro.exe opened no window ($(tail -n 3 "$work/intro.out"))"
  fi
else
  e2e_fail "release: introtool.exe could not patch intro.exe with the whole release into a new file"
fi

# The same release with its own three fonts (makeart's, every colour but the key moved by half
# the scale): the patched intro.exe draws the title in the release's 12-px font, as show
# --release does, and not in the program's own. The balls passing behind the title differ from
# frame to frame either way, so a screenshot counts when it is clearly nearer the release's
# title than the program's own.
fonts=$work/fonts
mkdir -p "$fonts"
cp "$source_dir"/examples/skybound/{release.txt,logo.png,signature.gif,song.fc14} "$fonts/"
if [ -x "$linux_build/makeart" ] && "$linux_build/makeart" --src "$source_dir/data/art" --out "$fonts/art" >/dev/null; then
  for picture in font8 font12 font16; do
    dd if="$fonts/art/$picture.gif" bs=1 skip=16 count=765 status=none |
      tr '\000-\177\200-\377' '\200-\377\000-\177' >"$fonts/palette"
    dd if="$fonts/palette" of="$fonts/art/$picture.gif" bs=1 seek=16 conv=notrunc status=none
    echo "$picture art/$picture.gif" >>"$fonts/release.txt"
  done
  if wine "$introtool_exe" release patch "$intro_exe" "$fonts/release.txt" --out "$fonts/intro.exe" >/dev/null 2>&1 &&
      "$introtool" show --release "$fonts/release.txt" --frames 200 --png-every 200 --png-dir "$fonts/soft" 2>/dev/null &&
      "$introtool" show --release "$whole" --frames 200 --png-every 200 --png-dir "$fonts/own" 2>/dev/null; then
    fonts_reference=$fonts/soft/frame-000200.png
    own_reference=$fonts/own/frame-000200.png
    own_fonts=$(title_differs "$own_reference" "$fonts_reference")
    shows_fonts() {
      # The bands alone: the release's own fonts do not draw the options in near-white.
      shows_bands "$1" && (($(title_differs "$1" "$fonts_reference") + 500 < $(title_differs "$1" "$own_reference")))
    }
    if start_intro "$without_sound" "$fonts/intro.exe"; then
      shown=0
      e2e_wait_for_shot 60 "$work/fonts.png" shows_fonts && shown=1
      patched=$(title_differs "$work/fonts.png" "$fonts_reference")
      as_own=$(title_differs "$work/fonts.png" "$own_reference")
      if ((shown && own_fonts >= 1000)); then
        e2e_pass "fonts: the patched intro.exe draws the title in the release's font ($patched of 9000 pixels differ from show --release, $as_own from the program's own font; the two references $own_fonts)"
      else
        e2e_fail "fonts: no screenshot of the patched intro.exe within $(e2e_ms 60) ms shows the title in the release's font ($patched of 9000 pixels differ from show --release, $as_own from the program's own font; the two references $own_fonts)"
      fi
      press Escape 10 ended
      expect_exit "ESC in the intro.exe with the release's fonts" 1
    else
      e2e_fail "fonts: the patched intro.exe opened no window ($(tail -n 3 "$work/intro.out"))"
    fi
  else
    e2e_fail "fonts: introtool.exe could not patch intro.exe with the release's fonts, or show --release failed"
  fi
  # With its own balls too, patched into introtool.exe: through the real Direct3D 8 device it
  # makes, call for call, the trace the Linux show --release makes of the same release.
  dd if="$fonts/art/balls.gif" bs=1 skip=16 count=765 status=none |
    tr '\000-\177\200-\377' '\200-\377\000-\177' >"$fonts/palette"
  dd if="$fonts/palette" of="$fonts/art/balls.gif" bs=1 seek=16 conv=notrunc status=none
  { cat "$fonts/release.txt"; echo "balls art/balls.gif"; } >"$fonts/release-balls.txt"
  if wine "$introtool_exe" release patch "$introtool_exe" "$fonts/release-balls.txt" --out "$fonts/introtool.exe" \
      >/dev/null 2>&1 && wine "$fonts/introtool.exe" show --frames 120 --trace "$fonts/d3d8.trace" >/dev/null 2>&1 &&
      "$introtool" show --release "$fonts/release-balls.txt" --frames 120 --trace "$fonts/soft.trace" 2>/dev/null &&
      "$introtool" show --release "$fonts/release.txt" --frames 120 --trace "$fonts/fonts-only.trace" 2>/dev/null; then
    if cmp -s "$fonts/d3d8.trace" "$fonts/soft.trace" && ! cmp -s "$fonts/soft.trace" "$fonts/fonts-only.trace"; then
      e2e_pass "fonts and balls: the patched introtool.exe draws the trace of show --release with them"
    else
      e2e_fail "fonts and balls: the patched introtool.exe's trace is not show --release's"
    fi
  else
    e2e_fail "fonts and balls: introtool.exe could not be patched or run with the release's fonts and balls"
  fi
else
  e2e_fail "fonts: makeart could not make the fonts"
fi

# INTRO_E2E_KEEP=DIR keeps the screenshots and both devices' frames for a look.
if [ -n "${INTRO_E2E_KEEP:-}" ]; then
  mkdir -p "$INTRO_E2E_KEEP"
  cp "$work"/*.png "$INTRO_E2E_KEEP/" 2>/dev/null
  for run in first alone keys; do cp -r "$work/$run" "$INTRO_E2E_KEEP/" 2>/dev/null; done
fi

e2e_finish
