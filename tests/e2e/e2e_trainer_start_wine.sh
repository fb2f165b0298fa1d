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
e2e_require wine wineboot wineserver Xvfb xdotool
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

# A display of exactly 640x480x24, the full-screen mode the show asks for.
exec 3>"$work/display"
e2e_background Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp
exec 3>&-
e2e_wait_for 10 test -s "$work/display" || e2e_skip "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
wineboot -i >"$work/wineboot.log" 2>&1 || e2e_skip "wineboot failed: $(tail -n 3 "$work/wineboot.log")"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w
e2e_background wineserver -f -p 60

# SPACE until intro.exe has gone (its window first, then the process).
tap_space() {
  e2e_ended "$show_pid" && return 0
  xdotool keydown space keyup space 2>/dev/null
  e2e_wait_for 0.2 e2e_ended "$show_pid"
}

# One run of the patched intro.exe through its pages; status and report as the trainer wrote it.
run_show() {
  rm -f "$work/report.txt"
  TRAINER_REPORT='Z:'"${work//\//\\}"'\report.txt' e2e_background wine "$work/release/intro.exe" \
    >"$work/intro.out" 2>"$work/intro.err"
  show_pid=$E2E_PID
  e2e_wait_for 30 eval 'window=$(xdotool search --name "^DXapp\$" 2>/dev/null | head -n 1); [ -n "$window" ]' ||
    return 1
  # The menu takes keys once the scene draws (16 black frames first): RETURN until it is read is
  # not observable, so the key is held across a generous number of frames (its repeat waits 400).
  e2e_wait_for 1 false
  xdotool windowfocus "$window" 2>/dev/null
  xdotool keydown Return
  e2e_wait_for 0.5 false
  xdotool keyup Return
  e2e_wait_for 30 tap_space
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
  e2e_fail "hand-over: intro.exe did not show or did not end: $(cat "$work/intro.err")"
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
  e2e_fail "without trainer.exe: intro.exe did not show or did not end: $(cat "$work/intro.err")"
fi

e2e_finish
