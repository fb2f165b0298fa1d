#!/usr/bin/env bash
# e2e_trainer_start_wine.sh -- intro.exe's hand-over under Wine: a release whose start line
# carries hostile arguments (quotes, backslashes before quotes and at the end, empty ones, spaces,
# non-ASCII) is patched in; through the pages the example trainer.exe starts and must receive
# exactly the arguments and the choices introtool says it would hand on, byte for byte; with the
# trainer missing, intro.exe gives one line and status 1.
# Usage: bash e2e_trainer_start_wine.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]
#   (exit 77 = skipped: the Windows build, Wine or another tool is missing)
set -u
. "$(dirname "$0")/e2e_lib.sh"

linux_build=${1:?usage: e2e_trainer_start_wine.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
windows_build=${2:-${INTRO_WINDOWS_BUILD:-$source_dir/build/windows}}
intro_exe=$windows_build/intro.exe
trainer_exe=$windows_build/trainer.exe
introtool=$linux_build/introtool

[ -f "$intro_exe" ] && [ -f "$trainer_exe" ] || e2e_skip "no Windows build in $windows_build (cmake --preset windows)"
[ -x "$introtool" ] || e2e_skip "no Linux introtool in $linux_build"
if ldd "$introtool" 2>/dev/null | grep -qE 'lib(asan|tsan|ubsan)'; then
  e2e_skip "the Linux introtool is a sanitizer build; the Wine test runs with the plain build"
fi
e2e_require wine wineboot wineserver Xvfb xdotool import convert
e2e_init e2e_trainer_start_wine
work=$E2E_WORK
e2e_calibrate "$introtool" 300 "$introtool" show --frames 60

# The release: the example's texts with a start line of hostile arguments.
grep -v '^start ' "$source_dir/examples/trainer/release-windows.txt" >"$work/release.txt"
cat >>"$work/release.txt" <<'LINE'
start "trainer.exe" "plain" "" "two words" "\"" "\"\"" "a\"b" "trailing\\" "trailing\\\\" "\\\"" "\\\\\"x" "C:\\Program Files\\" "  " "\\" "tr\xC3\xA4iner \xE2\x9C\x93" "%PATH%" "^&|<>" "-"
LINE
mkdir -p "$work/release"
if ! "$introtool" release patch "$intro_exe" "$work/release.txt" --out "$work/release/intro.exe" 2>"$work/patch.err"; then
  e2e_fail "patch: $(cat "$work/patch.err")"
  e2e_finish
fi
# What the kit says the program gets (RETURN switches the first option), as the trainer
# reports it: "start argument X" becomes "argument N X".
"$introtool" show --release "$work/release.txt" --frames 600 --keys RETURN@40,SPACE@150,SPACE@200 \
  >"$work/handed.txt" 2>/dev/null
expected=$(awk '/^start argument / { sub(/^start argument /, ""); print "argument " ++n " " $0 }' "$work/handed.txt")
expected+=$'\nKESTRAN_CHOICES "YNN"\noption 1 YES\noption 2 NO\noption 3 NO'
[ "$(grep -c '^start argument' "$work/handed.txt")" -eq 18 ] || e2e_fail "introtool show printed: $(cat "$work/handed.txt")"

# The first option's value as introtool draws it before and after RETURN ("NO", "YES"): a
# screenshot shows the switch when its value is nearer the second. The title's colour tells the
# menu page.
e2e_value_widths "$introtool" "$work/release.txt" ||
  e2e_fail "introtool's frames: the first value measures $E2E_WIDTH_NO before RETURN, $E2E_WIDTH_YES after"
title_colour=$(awk '$1 == "colour" { sub(/^#/, "", $2); print $2 }' "$work/release.txt")

# A display of exactly 640x480x24, the full-screen mode the show asks for. Keys are held until
# what they do is seen, so the server repeats none.
e2e_start_xvfb 640x480x24 -r
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
wineboot -i >"$work/wineboot.log" 2>&1 || e2e_skip "wineboot failed: $(tail -n 3 "$work/wineboot.log")"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w
e2e_background wineserver -f -p 60

shows_menu() { e2e_running "$show_pid" && e2e_shows_page menu 640x480+0+0 "$title_colour" "$1"; }
shows_credits() { e2e_running "$show_pid" && e2e_shows_page credits 640x480+0+0 "$title_colour" "$1"; }
ended() { e2e_ended "$show_pid"; }

# One run of the patched intro.exe through its pages; status and report as the trainer wrote it.
# Fails with the reason in $why, the show stopped.
run_show() {
  run_pages "$@" && return 0
  kill "$show_pid" 2>/dev/null
  wait "$show_pid" 2>/dev/null
  return 1
}
run_pages() {
  rm -f "$work/report.txt"
  status=none
  TRAINER_REPORT='Z:'"${work//\//\\}"'\report.txt' e2e_background wine "$work/release/intro.exe" \
    >"$work/intro.out" 2>"$work/intro.err"
  show_pid=$E2E_PID
  why="no DXapp window within $(e2e_ms 30) ms"
  e2e_wait_for 30 eval 'window=$(xdotool search --name "^DXapp\$" 2>/dev/null | head -n 1); [ -n "$window" ]' ||
    return 1
  # The menu takes keys once the scene draws it: RETURN goes in once a screenshot shows the
  # menu page, and is held until the first option's value is seen switched (a held RETURN
  # toggles again only 401 frames later). Each SPACE is held until its page is seen.
  why="no screenshot within $(e2e_ms 60) ms shows the menu page"
  e2e_wait_for_shot 60 "$work/menu.png" shows_menu || return 1
  # No window manager gives the unmanaged window the keyboard: give it explicitly.
  e2e_x xdotool windowfocus "$window" 2>/dev/null
  why="RETURN: no screenshot within $(e2e_ms 10) ms shows the first option switched (its value"
  why+=" measures $(e2e_value_width "$work/menu.png" 8); introtool's NO $E2E_WIDTH_NO, YES $E2E_WIDTH_YES)"
  e2e_hold Return 10 e2e_shot_shows "$work/switched.png" e2e_shows_yes 640x480+0+0 || return 1
  why="SPACE: no screenshot within $(e2e_ms 10) ms shows the credits page"
  e2e_hold space 10 e2e_shot_shows "$work/credits.png" shows_credits || return 1
  why="SPACE on the credits page: intro.exe still running after $(e2e_ms 30) ms"
  e2e_hold space 30 ended || return 1
  e2e_wait_exit "$show_pid" 30 || return 1
  status=$E2E_STATUS
  # intro.exe ends once the trainer has started; the trainer writes its report on its own time.
  [ -n "$1" ] && e2e_wait_for 20 test -s "$work/report.txt"
  report=$(cat "$work/report.txt" 2>/dev/null | tr -d '\r')
  # Wine's sound driver talks about the missing sound card: that is not the program's output.
  grep -v '^ALSA lib ' "$work/intro.err" >"$work/intro.lines"
  return 0
}

cp "$trainer_exe" "$work/release/trainer.exe"
if run_show report; then
  if [ "$status" -eq 0 ] && [ "$report" = "$expected" ]; then
    e2e_pass "trainer.exe received the 18 arguments and KESTRAN_CHOICES byte for byte"
  else
    e2e_fail "hand-over: status $status, stderr [$(cat "$work/intro.lines")]"
    diff <(echo "$expected") <(echo "$report")
  fi
else
  e2e_fail "hand-over: $why: $(cat "$work/intro.err")"
fi

rm -f "$work/release/trainer.exe"
if run_show ""; then
  lines=$(grep -c . "$work/intro.lines")
  if [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] &&
    grep -q "^intro: cannot start 'trainer.exe': not found" "$work/intro.lines" && [ -z "$report" ]; then
    e2e_pass "without trainer.exe: status 1, \"$(tr -d '\r' <"$work/intro.lines")\""
  else
    e2e_fail "without trainer.exe: status $status, $lines lines: $(cat "$work/intro.lines")"
  fi
else
  e2e_fail "without trainer.exe: $why: $(cat "$work/intro.err")"
fi

e2e_finish
