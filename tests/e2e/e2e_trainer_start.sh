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
e2e_require Xvfb openbox xdotool import convert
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

# The first option's value as introtool draws it before and after RETURN ("NO", "YES"): a
# screenshot shows the switch when its value is nearer the second. The title's colour tells the
# menu page.
e2e_value_widths "$introtool" "$source_dir/examples/trainer/release.txt" ||
  e2e_fail "introtool's frames: the first value measures $E2E_WIDTH_NO before RETURN, $E2E_WIDTH_YES after"
title_colour=$(awk '$1 == "colour" { sub(/^#/, "", $2); print $2 }' "$source_dir/examples/trainer/release.txt")

# Keys are held until what they do is seen, so the server repeats none.
e2e_start_xvfb 1280x1024x24 -r
e2e_background openbox --sm-disable >"$work/openbox.log" 2>&1
e2e_wait_for 10 e2e_x xdotool get_num_desktops >/dev/null 2>&1 || e2e_skip "openbox did not start"

area=$(e2e_show_area)
shows_menu() { e2e_running "$show_pid" && e2e_shows_page menu "$area" "$title_colour" "$1"; }
shows_credits() { e2e_running "$show_pid" && e2e_shows_page credits "$area" "$title_colour" "$1"; }
ended() { e2e_ended "$show_pid"; }

# One run: the trainer beside the show as `trainer` says (copied, missing, not executable),
# RETURN on the first option, then `ending` (pages: SPACE until the end; esc: SPACE to the
# credits, then ESC). Sets status, and report (the trainer's, "" when it did not run); fails with
# the reason in $why, the show stopped.
run_show() {
  run_pages "$@" && return 0
  kill "$show_pid" 2>/dev/null
  wait "$show_pid" 2>/dev/null
  return 1
}
run_pages() {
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
  why="no visible DXapp window within $((10 * E2E_SLOWNESS)) s"
  [ -n "$window" ] || return 1
  # The menu reads the keys once the scene draws it. RETURN is held until the first option's
  # value is seen switched (a held RETURN toggles again only 401 frames later), each SPACE until
  # its page is seen, ESC and the last SPACE until the show has gone.
  why="no screenshot within $(e2e_ms 10) ms shows the menu page"
  e2e_wait_for_shot 10 "$work/menu.png" shows_menu || return 1
  e2e_x xdotool windowactivate --sync "$window" 2>/dev/null
  why="RETURN: no screenshot within $(e2e_ms 10) ms shows the first option switched"
  e2e_hold Return 10 e2e_shot_shows "$work/switched.png" e2e_shows_yes "$area" || return 1
  why="SPACE: no screenshot within $(e2e_ms 10) ms shows the credits page"
  e2e_hold space 10 e2e_shot_shows "$work/credits.png" shows_credits || return 1
  local last=space
  [ "$ending" = esc ] && last=Escape
  why="$last on the credits page: the show still running after $(e2e_ms 20) ms"
  e2e_hold "$last" 20 ended || return 1
  e2e_wait_exit "$show_pid" 20 || return 1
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
    e2e_fail "$what: $why: $(cat "$work/intro.err")"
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
