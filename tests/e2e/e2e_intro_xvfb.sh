#!/usr/bin/env bash
# e2e_intro_xvfb.sh -- the real show on a virtual X display under a window manager: it starts full
# screen and draws, ends on ESC and on a window close, goes from the menu to the credits page on
# one SPACE and ends after the exit fade on a second, and refuses to run without a display.
# Usage: bash e2e_intro_xvfb.sh BUILD_DIR   (exit 77 = skipped: a tool or the program is missing)
set -u
. "$(dirname "$0")/e2e_lib.sh"

build=${1:?usage: e2e_intro_xvfb.sh BUILD_DIR}
intro=$build/intro
introtool=$build/introtool

[ -x "$intro" ] || e2e_skip "no $intro (configured without the SDL show?)"
[ -x "$introtool" ] || e2e_skip "no $introtool"
e2e_require Xvfb openbox xdotool import identify convert
e2e_init e2e_intro_xvfb
work=$E2E_WORK

# The calibration: 60 frames of the show on the software device take about 0.3 s on an idle
# core with a plain build (the same drawing the window shows, without the display).
e2e_calibrate "$intro" 300 "$introtool" show --frames 60

# --- Without a display: one line on standard error and status 255.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout $((10 * E2E_SLOWNESS)) "$intro" \
  >"$work/nodisplay.out" 2>"$work/nodisplay.err"
status=$?
lines=$(grep -c . "$work/nodisplay.err")
if [ "$status" -eq 255 ] && [ "$lines" -eq 1 ] && grep -q "no display" "$work/nodisplay.err"; then
  e2e_pass "without a display: status 255, \"$(cat "$work/nodisplay.err")\""
else
  e2e_fail "without a display: status $status, $lines lines on standard error:"
  cat "$work/nodisplay.err"
fi

# --- A virtual display of its own with a window manager.
e2e_start_xvfb 1280x1024x24
e2e_background openbox --sm-disable >"$work/openbox.log" 2>&1
openbox_pid=$E2E_PID
e2e_wait_for 10 e2e_x xdotool get_num_desktops >/dev/null 2>&1 ||
  e2e_skip "openbox did not start in $(e2e_ms 10) ms ($(e2e_running "$openbox_pid" && echo running ||
    echo ended)): $(tail -n 3 "$work/openbox.log")"

# Starts the show; sets intro_pid and intro_window once its window is on screen.
start_intro() {
  e2e_background "$intro" >"$work/intro.out" 2>"$work/intro.err"
  intro_pid=$E2E_PID
  intro_window=$(timeout $((10 * E2E_SLOWNESS)) xdotool search --sync --onlyvisible --name '^DXapp$' 2>/dev/null |
    head -n 1)
  [ -n "$intro_window" ]
}

# The show draws its scene from the 17th frame on; until then the screen is black. Once it is
# not, the show is in its frame loop and reads the keyboard every frame.
screen_drawn() {
  e2e_running "$intro_pid" || return 1
  e2e_x import -window root "$work/shot.png" 2>/dev/null || return 1
  local brightest
  brightest=$(identify -format '%[max]' "$work/shot.png" 2>/dev/null)
  [ -n "$brightest" ] && [ "$brightest" != 0 ]
}

# The show has a second to end once the key or the close request is sent, in a plain build on an
# idle core: the limit grows with the slowness factor.
exit_limit_ms=$(e2e_ms 1)

# Waits for the show to end (sent_ms: when the request went out); fails on a late or bad ending.
expect_exit() {
  local what=$1 sent_ms=$2 limit_ms=${3:-$exit_limit_ms}
  local wait_s=$(((limit_ms + 999) / 1000 / E2E_SLOWNESS + 2))
  if ! e2e_wait_exit "$intro_pid" "$wait_s"; then
    e2e_fail "$what: still running $(($(e2e_now_ms) - sent_ms)) ms later"
    kill "$intro_pid" 2>/dev/null
    return
  fi
  local took=$(($(e2e_now_ms) - sent_ms))
  if [ "$E2E_STATUS" -ne 0 ]; then
    e2e_fail "$what: status $E2E_STATUS: $(cat "$work/intro.err")"
  elif ((took > limit_ms)); then
    e2e_fail "$what: the show took $took ms to end (at most $limit_ms)"
  else
    e2e_pass "$what ends the show with status 0 (in $took ms)"
  fi
}

# Waits until the show draws; fails (and ends it) when it does not in time.
expect_drawn() {
  if e2e_wait_for 10 screen_drawn; then
    e2e_pass "$1: the screen is not all black"
    return 0
  fi
  if e2e_running "$intro_pid"; then
    e2e_fail "$1: the screen is still all black after $(e2e_ms 10) ms"
    kill "$intro_pid" 2>/dev/null
  else
    e2e_fail "$1: ended early: $(cat "$work/intro.err")"
  fi
  return 1
}

# --- Run 1: full screen, draws, ESC ends it.
if start_intro; then
  geometry=$(e2e_x xdotool getwindowgeometry "$intro_window" | sed -n 's/.*Geometry: //p')
  screen=$(e2e_x xdotool getdisplaygeometry | tr ' ' x)
  if [ "$geometry" = "$screen" ]; then
    e2e_pass "the window covers the screen ($screen)"
  else
    e2e_fail "window $geometry on a $screen screen"
  fi
  if expect_drawn "first start"; then
    e2e_x xdotool windowactivate --sync "$intro_window" 2>/dev/null
    e2e_x xdotool keydown Escape
    sent=$(e2e_now_ms)
    e2e_x xdotool keyup Escape
    expect_exit "ESC" "$sent"
  fi
else
  e2e_fail "no window appeared (windows named DXapp: $(e2e_x xdotool search --name '^DXapp$' | tr '\n' ' ')): $(cat "$work/intro.err")"
fi

# --- Run 2: the window manager's close (a WM_DELETE_WINDOW request) ends it.
if start_intro; then
  if expect_drawn "second start"; then
    e2e_x xdotool windowactivate --sync "$intro_window" 2>/dev/null
    sent=$(e2e_now_ms)
    e2e_x xdotool key alt+F4
    expect_exit "closing the window" "$sent"
  fi
else
  e2e_fail "no window appeared on the second start: $(cat "$work/intro.err")"
fi

# --- Run 3: an ESC tap far shorter than a frame (both events reach the show in one pass).
if start_intro; then
  if expect_drawn "third start"; then
    e2e_x xdotool windowactivate --sync "$intro_window" 2>/dev/null
    sent=$(e2e_now_ms)
    e2e_x xdotool keydown --delay 0 Escape keyup --delay 0 Escape
    expect_exit "an ESC tap shorter than a frame" "$sent"
  fi
else
  e2e_fail "no window appeared on the third start: $(cat "$work/intro.err")"
fi

# --- Run 4: one SPACE moves to the credits page and nothing more: the show runs on and a
# screenshot shows the credits where the menu was. A second SPACE starts the exit fade (128
# frames, about 2.1 s at 60 Hz), which ends the show by itself with status 0. The show counts a
# press once it has read the key up after it, which it has long done by the time the page has
# cross-faded (64 frames), so each SPACE is a single tap.
credits_while_running() {
  e2e_running "$intro_pid" && e2e_shows_page credits "$area" "$1" && e2e_running "$intro_pid"
}
if start_intro; then
  if expect_drawn "fourth start"; then
    area=$(e2e_show_area)
    e2e_x xdotool windowactivate --sync "$intro_window" 2>/dev/null
    # The same page test on the same screen first finds the menu, so it tells the pages apart.
    if e2e_wait_for_shot 10 "$work/menu.png" e2e_shows_page menu "$area"; then
      e2e_pass "fourth start: a screenshot shows the menu page"
    else
      e2e_fail "fourth start: no screenshot within $(e2e_ms 10) ms shows the menu page"
    fi
    e2e_x xdotool keydown space keyup space
    sent=$(e2e_now_ms)
    if e2e_wait_for_shot 10 "$work/credits.png" credits_while_running; then
      e2e_pass "one SPACE: the show runs on and shows the credits page ($(($(e2e_now_ms) - sent)) ms later)"
      # The exit fade's 2.1 s on top of the usual limit.
      fade_limit_ms=$((exit_limit_ms + $(e2e_ms 2.2)))
      e2e_x xdotool keydown space keyup space
      sent=$(e2e_now_ms)
      expect_exit "the second SPACE (the exit fade)" "$sent" "$fade_limit_ms"
    elif e2e_running "$intro_pid"; then
      e2e_fail "one SPACE: no screenshot within $(e2e_ms 10) ms shows the credits page (the last: $(e2e_page "$work/credits.png" "$area"))"
      kill "$intro_pid" 2>/dev/null
    else
      e2e_wait_exit "$intro_pid" 1
      e2e_fail "one SPACE ended the show (status ${E2E_STATUS:-?})"
    fi
  fi
else
  e2e_fail "no window appeared on the fourth start: $(cat "$work/intro.err")"
fi

e2e_finish
