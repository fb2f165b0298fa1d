#!/usr/bin/env bash
# e2e_trainer_start.sh -- the hand-over of a release with a start line, on a virtual X display:
# through the pages the show becomes the example trainer (examples/trainer) with the maker's
# arguments and the viewer's choices; after ESC nothing runs; a trainer that is missing or not
# executable gives one line and status 1.
# Usage: bash e2e_trainer_start.sh BUILD_DIR   (exit 77 = skipped: a tool or the program is missing)
set -u
. "$(dirname "$0")/e2e_lib.sh"

build=${1:?usage: e2e_trainer_start.sh BUILD_DIR}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
intro=$build/intro
introtool=$build/introtool
trainer=$build/trainer

[ -x "$intro" ] || e2e_skip "no $intro (configured without the SDL show?)"
[ -x "$introtool" ] || e2e_skip "no $introtool"
[ -x "$trainer" ] || e2e_skip "no $trainer"
e2e_require Xvfb openbox xdotool import identify
e2e_init e2e_trainer_start
work=$E2E_WORK
e2e_calibrate "$intro" 300 "$introtool" show --frames 60

# The patched show in a folder of its own; each case puts the trainer beside it, or not.
mkdir -p "$work/release"
if ! "$introtool" release patch "$intro" "$source_dir/examples/trainer/release.txt" \
  --out "$work/release/intro" 2>"$work/patch.err"; then
  e2e_fail "patch: $(cat "$work/patch.err")"
  e2e_finish
fi
chmod +x "$work/release/intro"

e2e_start_xvfb 1280x1024x24
e2e_background openbox --sm-disable >"$work/openbox.log" 2>&1
e2e_wait_for 10 e2e_x xdotool get_num_desktops >/dev/null 2>&1 || e2e_skip "openbox did not start"

# The show reads the keyboard once it draws its scene (the screen is no longer all black).
screen_drawn() {
  e2e_running "$show_pid" || return 1
  e2e_x import -window root "$work/shot.png" 2>/dev/null || return 1
  local brightest
  brightest=$(identify -format '%[max]' "$work/shot.png" 2>/dev/null)
  [ -n "$brightest" ] && [ "$brightest" != 0 ]
}

# SPACE until the show has gone (two presses lead through the credits to the exit fade).
tap_space() {
  e2e_ended "$show_pid" && return 0
  e2e_x xdotool keydown space keyup space 2>/dev/null
  e2e_wait_for 0.1 e2e_ended "$show_pid"
}

# One run: the trainer beside the show as `trainer` says (copied, missing, not executable),
# RETURN on the first option, then `ending` (pages: SPACE until the end; esc: SPACE to the
# credits, then ESC). Sets status, and report (the trainer's, "" when it did not run).
run_show() {
  local trainer_state=$1 ending=$2
  rm -f "$work/report.txt" "$work/release/trainer"
  case $trainer_state in
    copied) cp "$trainer" "$work/release/trainer" ;;
    not-executable) cp "$trainer" "$work/release/trainer" && chmod -x "$work/release/trainer" ;;
  esac
  TRAINER_REPORT=$work/report.txt e2e_background "$work/release/intro" >"$work/intro.out" 2>"$work/intro.err"
  show_pid=$E2E_PID
  local window
  window=$(timeout $((10 * E2E_SLOWNESS)) xdotool search --sync --onlyvisible --name '^DXapp$' 2>/dev/null |
    head -n 1)
  status=none
  report=""
  [ -n "$window" ] || return 1
  e2e_wait_for 10 screen_drawn || return 1
  e2e_x xdotool windowactivate --sync "$window" 2>/dev/null
  # RETURN and the first SPACE may reach the show in one frame: the menu keys are read first.
  e2e_x xdotool key Return 2>/dev/null
  if [ "$ending" = esc ]; then
    e2e_x xdotool key space 2>/dev/null
    e2e_x xdotool key Escape 2>/dev/null
  else
    e2e_wait_for 20 tap_space
  fi
  e2e_wait_exit "$show_pid" 20 || { kill "$show_pid" 2>/dev/null; return 1; }
  status=$E2E_STATUS
  report=$(cat "$work/report.txt" 2>/dev/null)
  return 0
}

handed=$'argument 1 "--game"\nargument 2 "skybound"\nargument 3 "YNN"\nKESTRAN_CHOICES "YNN"
option 1 YES\noption 2 NO\noption 3 NO'
# trainer | ending | status | the trainer's report | standard error (a pattern; "" = empty)
cases=(
  "copied|pages|0|$handed|"
  "copied|esc|0||"
  "missing|pages|1||^intro: cannot start 'trainer': not found \\(.*/release/trainer\\)$"
  "not-executable|pages|1||^intro: cannot start 'trainer': not executable \\(.*/release/trainer\\)$"
)
for case in "${cases[@]}"; do
  IFS='|' read -r state ending want_status want_report want_err <<<"$case"
  # The report spans lines: read it from the case itself.
  want_report=${case#*|*|*|}
  want_report=${want_report%|*}
  what="trainer $state, $ending"
  if ! run_show "$state" "$ending"; then
    e2e_fail "$what: the show did not start or did not end: $(cat "$work/intro.err")"
    continue
  fi
  err=$(cat "$work/intro.err")
  err_ok=0
  if [ -z "$want_err" ]; then
    [ -z "$err" ] && err_ok=1
  else
    [ "$(grep -c . "$work/intro.err")" -eq 1 ] && grep -Eq "$want_err" "$work/intro.err" && err_ok=1
  fi
  if [ "$status" = "$want_status" ] && [ "$report" = "$want_report" ] && [ "$err_ok" = 1 ]; then
    e2e_pass "$what: status $status${err:+, \"$err\"}${report:+, the trainer got --game skybound YNN}"
  else
    e2e_fail "$what: status $status (want $want_status), report [$report] (want [$want_report]), stderr [$err]"
  fi
done

e2e_finish
