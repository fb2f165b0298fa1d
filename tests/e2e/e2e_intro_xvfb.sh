#!/usr/bin/env bash
# e2e_intro_xvfb.sh -- the real show on a virtual X display under a window manager: it starts full
# screen and draws, ends on ESC and on a window close, and refuses to run without a display.
# Usage: bash e2e_intro_xvfb.sh BUILD_DIR   (exit 77 = skipped: a tool or the program is missing)
set -u

build=${1:?usage: e2e_intro_xvfb.sh BUILD_DIR}
intro=$build/intro

skip() {
  echo "SKIP: $*"
  exit 77
}
[ -x "$intro" ] || skip "no $intro (configured without the SDL show?)"
for tool in Xvfb openbox xdotool import identify; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
started=()
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# Under LeakSanitizer: libdbus (which SDL talks to) keeps a read buffer until its own
# shutdown, which nothing in the process calls.
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# Polls a command every 50 ms for up to $1 seconds.
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 20))
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# --- Without a display: one line on standard error and status 255.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$intro" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
status=$?
lines=$(grep -c . "$work/nodisplay.err")
if [ "$status" -eq 255 ] && [ "$lines" -eq 1 ] && grep -q "no display" "$work/nodisplay.err"; then
  pass "without a display: status 255, \"$(cat "$work/nodisplay.err")\""
else
  fail "without a display: status $status, $lines lines on standard error:"
  cat "$work/nodisplay.err"
fi

# --- A virtual display of its own (the server picks a free number) with a window manager.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
started+=($!)
wait_for 10 test -s "$work/display" || skip "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
openbox --sm-disable >"$work/openbox.log" 2>&1 &
started+=($!)
wait_for 10 xdotool get_num_desktops >/dev/null 2>&1 || skip "openbox did not start"

# Starts the show; sets intro_pid and intro_window once its window is on screen.
start_intro() {
  "$intro" >"$work/intro.out" 2>"$work/intro.err" &
  intro_pid=$!
  started+=("$intro_pid")
  intro_window=$(timeout 10 xdotool search --sync --onlyvisible --name '^DXapp$' 2>/dev/null | head -n 1)
  [ -n "$intro_window" ]
}

# The show has a second to end once the key or the close request is sent; a sanitizer build,
# slower throughout and checking the whole heap at exit, gets a few. These hold for a machine
# with a core to spare: on an oversubscribed one the limit grows with the load per core.
exit_limit_ms=1000
if ldd "$intro" 2>/dev/null | grep -qE 'lib(asan|tsan)'; then exit_limit_ms=4000; fi
exit_limit_ms=$(awk -v limit="$exit_limit_ms" -v cores="$(nproc)" \
  '{ per_core = $1 / cores; print int(limit * (per_core > 1 ? per_core : 1)) }' /proc/loadavg)

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits for the show to end (sent_ms: when the request went out); fails on a late or bad ending.
expect_exit() {
  local what=$1 sent_ms=$2
  while kill -0 "$intro_pid" 2>/dev/null && (($(now_ms) - sent_ms < exit_limit_ms + 2000)); do sleep 0.02; done
  local took=$(($(now_ms) - sent_ms))
  if kill -0 "$intro_pid" 2>/dev/null; then
    fail "$what: still running $took ms later"
    kill "$intro_pid" 2>/dev/null
    return
  fi
  wait "$intro_pid"
  local status=$?
  if [ "$status" -ne 0 ]; then
    fail "$what: status $status"
  elif ((took > exit_limit_ms)); then
    fail "$what: the show took $took ms to end (at most $exit_limit_ms)"
  else
    pass "$what ends the show with status 0 (in $took ms)"
  fi
}

# --- Run 1: full screen, draws, ESC ends it.
if start_intro; then
  geometry=$(xdotool getwindowgeometry "$intro_window" | sed -n 's/.*Geometry: //p')
  screen=$(xdotool getdisplaygeometry | tr ' ' x)
  if [ "$geometry" = "$screen" ]; then pass "the window covers the screen ($screen)"; else fail "window $geometry on a $screen screen"; fi
  sleep 1.5
  if kill -0 "$intro_pid" 2>/dev/null; then
    pass "running after 1.5 s"
    import -window root "$work/shot.png"
    brightest=$(identify -format '%[max]' "$work/shot.png")
    if [ "${brightest:-0}" != 0 ]; then pass "the screen is not all black"; else fail "the screen is all black"; fi
  else
    fail "ended early: $(cat "$work/intro.err")"
  fi
  xdotool windowactivate --sync "$intro_window" 2>/dev/null
  xdotool keydown Escape
  sent=$(now_ms)
  sleep 0.05
  xdotool keyup Escape
  expect_exit "ESC" "$sent"
else
  fail "no window appeared (windows named DXapp: $(xdotool search --name '^DXapp$' | tr '\n' ' ')): $(cat "$work/intro.err")"
fi

# --- Run 2: the window manager's close (a WM_DELETE_WINDOW request) ends it.
if start_intro; then
  sleep 0.5
  xdotool windowactivate --sync "$intro_window" 2>/dev/null
  sent=$(now_ms)
  xdotool key alt+F4
  expect_exit "closing the window" "$sent"
else
  fail "no window appeared on the second start: $(cat "$work/intro.err")"
fi

# --- Run 3: an ESC tap far shorter than a frame (both events reach the show in one pass).
if start_intro; then
  sleep 0.5
  xdotool windowactivate --sync "$intro_window" 2>/dev/null
  sent=$(now_ms)
  xdotool keydown --delay 0 Escape keyup --delay 0 Escape
  expect_exit "an ESC tap shorter than a frame" "$sent"
else
  fail "no window appeared on the third start: $(cat "$work/intro.err")"
fi

# --- Run 4: SPACE to the credits page, SPACE again: the exit fade (128 frames, about 2.1 s at
# 60 Hz) ends the show by itself with status 0.
if start_intro; then
  sleep 1
  xdotool windowactivate --sync "$intro_window" 2>/dev/null
  xdotool keydown space
  sleep 0.2
  xdotool keyup space
  sleep 0.5
  xdotool keydown space
  sleep 0.2
  xdotool keyup space
  # The fade's own 2.1 s come on top of the usual limit.
  exit_limit_ms=$((exit_limit_ms + 2200 * (exit_limit_ms / 1000)))
  expect_exit "SPACE on the menu, SPACE on the credits (the exit fade)" "$(now_ms)"
else
  fail "no window appeared on the fourth start: $(cat "$work/intro.err")"
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
