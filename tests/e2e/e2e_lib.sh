# e2e_lib.sh -- what the end-to-end scripts share (source it): pass/fail/skip bookkeeping, a
# work folder and background processes cleaned up at exit, an X server of our own whose display
# number the server picks, and deadlines that grow with the build's and the machine's slowness,
# checked by polling for the awaited condition, never by a fixed sleep.
#
#   e2e_init NAME                    work folder in $E2E_WORK, clean-up trap, LSan suppressions
#   e2e_skip / e2e_pass / e2e_fail MESSAGE, e2e_finish   (exit 77 = skipped, 1 = failed;
#                                    under CI=true a skip is a failure: exit 1 with the reason)
#   e2e_require TOOL...              skips when a tool is missing
#   e2e_background CMD...            starts CMD, ended at exit; its pid in $E2E_PID
#   e2e_calibrate PROGRAM [NOMINAL_MS CMD...]  sets $E2E_SLOWNESS (a whole factor >= 1), below
#   e2e_ms SECONDS                   SECONDS scaled by the slowness, in milliseconds
#   e2e_wait_for SECONDS CMD...      polls CMD every 50 ms until it succeeds or the scaled
#                                    deadline passes (status 1)
#   e2e_wait_exit PID SECONDS        waits for a background process to end; its status in
#                                    $E2E_STATUS, 1 when it is still running at the deadline
#   e2e_start_xvfb [WxHxD [OPTION...]]  an Xvfb of our own (-displayfd) with the server's
#                                    OPTIONs; exports DISPLAY and sets $E2E_DISPLAY; skips
#                                    when none starts
#   e2e_x CMD...                     runs an X client (xdotool, import) on our display only
#   e2e_hold KEY SECONDS CHECK...    holds KEY down until CHECK... succeeds or the scaled
#                                    deadline passes (status 1), as a person would: a program
#                                    that reads the keys' state once a frame misses no hold
#   e2e_now_ms                       milliseconds since the epoch
#
# Works under bash 4 and later: Linux, and MSYS/Cygwin or Wine wrappers (no X server needed
# for the parts that do not start one).

E2E_WORK=""
E2E_PIDS=()
E2E_FAILURES=0
E2E_SLOWNESS=1
E2E_DISPLAY=""

# A skip means a tool or a build is missing. On a developer's machine that is a choice; on CI it
# is a broken machine, and a run that passes without the test would not be telling the truth.
e2e_skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: $* (CI=true: a test that cannot run fails)"
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}
e2e_pass() { echo "ok: $*"; }
e2e_fail() {
  echo "FAIL: $*"
  E2E_FAILURES=$((E2E_FAILURES + 1))
}
e2e_finish() {
  [ "$E2E_FAILURES" -eq 0 ] || exit 1
  echo "PASS"
  exit 0
}

e2e_require() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || e2e_skip "$tool is not installed"
  done
}

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  [ -n "$E2E_WORK" ] && rm -rf "$E2E_WORK"
}

e2e_init() {
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  trap e2e_cleanup EXIT
  # Under LeakSanitizer: libdbus (which SDL talks to) keeps a read buffer until its own
  # shutdown, which nothing in the process calls. The suppression is not reported: a program's
  # standard error is what the tests read.
  printf 'leak:libdbus-1.so\n' >"$E2E_WORK/lsan.supp"
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$E2E_WORK/lsan.supp:print_suppressions=0"
}

e2e_background() {
  "$@" &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
}

e2e_now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The slowness factor: how many times longer than on an idle core with a plain build anything
# takes here. The larger of
#  - a floor for sanitizer builds (found with ldd): ThreadSanitizer 4, AddressSanitizer 3, as
#    their threads and exits are slower than their straight-line code;
#  - the measured one: CMD (a fixed piece of the build's own work, about NOMINAL_MS long on an
#    idle core with a plain build) timed now, on this machine under its present load;
#  - the load per core from /proc/loadavg.
# Called without CMD only the floor and the load count. E2E_SLOWNESS_OVERRIDE in the
# environment replaces the result.
e2e_calibrate() {
  local program=$1 nominal_ms=${2:-0}
  shift 2 2>/dev/null || shift $#
  local floor=1
  if ldd "$program" 2>/dev/null | grep -q 'libtsan'; then
    floor=4
  elif ldd "$program" 2>/dev/null | grep -q 'libasan'; then
    floor=3
  fi
  local measured=1
  if [ $# -gt 0 ] && [ "$nominal_ms" -gt 0 ]; then
    local start took
    start=$(e2e_now_ms)
    "$@" >/dev/null 2>&1
    took=$(($(e2e_now_ms) - start))
    measured=$(((took + nominal_ms - 1) / nominal_ms))
  fi
  local load=1
  if [ -r /proc/loadavg ]; then
    load=$(awk -v cores="$(nproc 2>/dev/null || echo 1)" '{ l = $1 / cores; print (l > 1 ? int(l + 0.999) : 1) }' /proc/loadavg)
  fi
  E2E_SLOWNESS=$floor
  [ "$measured" -gt "$E2E_SLOWNESS" ] && E2E_SLOWNESS=$measured
  [ "$load" -gt "$E2E_SLOWNESS" ] && E2E_SLOWNESS=$load
  [ -n "${E2E_SLOWNESS_OVERRIDE:-}" ] && E2E_SLOWNESS=$E2E_SLOWNESS_OVERRIDE
  echo "slowness factor $E2E_SLOWNESS (build floor $floor, measured $measured, load $load)"
}

e2e_ms() { awk -v s="$1" -v f="$E2E_SLOWNESS" 'BEGIN { print int(s * 1000 * f) }'; }

e2e_wait_for() {
  local deadline=$(($(e2e_now_ms) + $(e2e_ms "$1")))
  shift
  while :; do
    "$@" && return 0
    [ "$(e2e_now_ms)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

e2e_running() { kill -0 "$1" 2>/dev/null; }
e2e_ended() { ! kill -0 "$1" 2>/dev/null; }

e2e_wait_exit() {
  local pid=$1
  if ! e2e_wait_for "$2" e2e_ended "$pid"; then
    E2E_STATUS=""
    return 1
  fi
  wait "$pid"
  E2E_STATUS=$?
  return 0
}

e2e_start_xvfb() {
  local geometry=${1:-1280x1024x24}
  shift $(($# > 0))
  e2e_require Xvfb
  # The server writes its display number to fd 3 once it accepts connections.
  e2e_background Xvfb -displayfd 3 -screen 0 "$geometry" "$@" -nolisten tcp 3>"$E2E_WORK/display" 2>"$E2E_WORK/xvfb.log"
  e2e_wait_for 10 test -s "$E2E_WORK/display" || e2e_skip "Xvfb did not start: $(tail -n 3 "$E2E_WORK/xvfb.log")"
  E2E_DISPLAY=":$(head -n 1 "$E2E_WORK/display")"
  export DISPLAY=$E2E_DISPLAY
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

e2e_x() { DISPLAY=$E2E_DISPLAY "$@"; }

e2e_hold() {
  local key=$1 seconds=$2 seen=0
  shift 2
  e2e_x xdotool keydown "$key" 2>/dev/null
  e2e_wait_for "$seconds" "$@" && seen=1
  e2e_x xdotool keyup "$key" 2>/dev/null
  ((seen))
}

# --- Screenshots and what they show.
#
#   e2e_shot FILE                    a screenshot of our display's root window into FILE
#   e2e_wait_for_shot SECONDS FILE CHECK...
#                                    takes screenshots into FILE until CHECK... FILE succeeds or
#                                    the scaled deadline passes (status 1; FILE holds the last)
#   e2e_page PICTURE [AREA [TITLE]]  which page of the show PICTURE holds: menu, credits or
#                                    neither; AREA (WxH+X+Y, 640x480+0+0 unless given) is where
#                                    the show's picture lies in it, at any whole scale; TITLE the
#                                    menu title's colour (RRGGBB, the default text's FFFF00)
#   e2e_shows_page PAGE AREA [TITLE] PICTURE  succeeds when PICTURE holds PAGE (a CHECK)
#   e2e_value_width PICTURE ROW [AREA]  the width in pixels of the last word of the menu's grid
#                                    row ROW (8 = the first option): "YES" is wider than "NO"
#   e2e_value_widths INTROTOOL RELEASE  introtool's widths of the first option's value before
#                                    and after RETURN, in $E2E_WIDTH_NO and $E2E_WIDTH_YES
#   e2e_shows_yes AREA PICTURE       succeeds when PICTURE's first value is nearer "YES"
#   e2e_show_area                    the AREA of a full-screen show on our display: the largest
#                                    whole scale of 640x480, centred

e2e_shot() { e2e_x import -window root "$1" 2>/dev/null; }

e2e_shot_shows() {
  local shot=$1
  shift
  e2e_shot "$shot" && "$@" "$shot"
}

e2e_wait_for_shot() {
  local seconds=$1 shot=$2
  shift 2
  e2e_wait_for "$seconds" e2e_shot_shows "$shot" "$@"
}

# The two pages differ where both put their first lines: row 6 holds the menu's title (yellow in
# the default text; a release names its own colour) or the credits' magenta heading, and the first credit line (y = 174) has white
# text where the menu has only the gap above its options. Each count is the fraction of pixels of
# a 320x14 strip at x = 160 in the colour; the cross-fade's middle frames are neither page.
e2e_page() {
  local picture=$1 area=${2:-640x480+0+0} title=${3:-FFFF00}
  local red=$((16#${title:0:2})) green=$((16#${title:2:2})) blue=$((16#${title:4:2}))
  local show=$E2E_WORK/page.png
  convert "$picture" -crop "$area" +repage -scale 640x480 "$show" 2>/dev/null || {
    echo neither
    return
  }
  local strip=(-format "%[fx:mean]" info:)
  local yellow magenta white
  # Within 0.4 of the title's colour in each channel (for yellow: r > 0.6, g > 0.6, b < 0.4).
  yellow=$(convert "$show" -crop 320x14+160+142 +repage \
    -fx "(abs(r - $red / 255) < 0.4 && abs(g - $green / 255) < 0.4 && abs(b - $blue / 255) < 0.4) ? 1 : 0" \
    -colorspace gray "${strip[@]}")
  magenta=$(convert "$show" -crop 320x14+160+142 +repage -fx "(r > 0.6 && g < 0.35 && b > 0.45) ? 1 : 0" \
    -colorspace gray "${strip[@]}")
  white=$(convert "$show" -crop 320x14+160+174 +repage -fx "min(min(r, g), b) > 0.7 ? 1 : 0" \
    -colorspace gray "${strip[@]}")
  rm -f "$show"
  awk -v y="$yellow" -v m="$magenta" -v w="$white" 'BEGIN {
    if (y > 0.05 && m < 0.005 && w < 0.01) print "menu"
    else if (m > 0.03 && y < 0.005 && w > 0.03) print "credits"
    else print "neither"
  }'
}

e2e_shows_page() {
  local page=$1 area=$2 title=""
  shift 2
  [ $# -gt 1 ] && title=$1 && shift
  [ "$(e2e_page "$1" "$area" "$title")" = "$page" ]
}

# The highlighted row sways (up to 16 pixels either way) and its glyphs rock, so the value's
# place is not fixed; its width is. The row's white text (the balls are blue but for their highlights), right half of the
# screen, in the 14 rows the glyphs cover, columns with any white pixel; words are split by 6 or
# more empty columns (the gap between the leader and the value is about 10, between letters at
# most 3); the last word of 8 or more columns is the value. Over a sway's cycle "NO" measures 14
# to 16, "YES" 19 to 24.
e2e_value_width() {
  convert "$1" -crop "${3:-640x480+0+0}" +repage -scale 640x480 -crop "320x14+320+$(($2 * 24 - 3))" +repage \
    -fx "min(min(r, g), b) > 0.7 ? 1 : 0" -scale 320x1! -depth 8 -compress none pgm:- 2>/dev/null | awk '
    NR > 3 { for (i = 1; i <= NF; i++) column[n++] = $i }
    END {
      width = 0; start = -1; last = -1; gap = 99
      for (x = 0; x <= n; x++) {
        if (x < n && column[x] > 0) {
          if (gap >= 6) start = x
          last = x
          gap = 0
        } else if (++gap == 6 || x == n) {
          if (start >= 0 && last - start + 1 >= 8) width = last - start + 1
        }
      }
      print width
    }'
}

# Each the median over the frames of one state: a ball that passes behind the value's end can
# make one frame's word wider.
e2e_value_widths() {
  local frames=$E2E_WORK/widths
  mkdir -p "$frames"
  "$1" show --release "$2" --frames 200 --keys RETURN@100 --png-every 10 --png-dir "$frames" >/dev/null 2>&1
  local frame widths_no=() widths_yes=()
  for frame in 30 40 50 60 70 80 90; do widths_no+=("$(e2e_value_width "$frames/frame-0000$frame.png" 8)"); done
  for frame in 110 120 130 140 150 160 170; do widths_yes+=("$(e2e_value_width "$frames/frame-000$frame.png" 8)"); done
  rm -rf "$frames"
  E2E_WIDTH_NO=$(printf '%s\n' "${widths_no[@]}" | sort -n | sed -n 4p)
  E2E_WIDTH_YES=$(printf '%s\n' "${widths_yes[@]}" | sort -n | sed -n 4p)
  ((E2E_WIDTH_NO > 0 && E2E_WIDTH_YES > E2E_WIDTH_NO))
}

e2e_shows_yes() { ((2 * $(e2e_value_width "$2" 8 "$1") > E2E_WIDTH_NO + E2E_WIDTH_YES)); }

e2e_show_area() {
  local width height scale
  read -r width height <<<"$(e2e_x xdotool getdisplaygeometry)"
  scale=$((width / 640 < height / 480 ? width / 640 : height / 480))
  ((scale >= 1)) || scale=1
  echo "$((640 * scale))x$((480 * scale))+$(((width - 640 * scale) / 2))+$(((height - 480 * scale) / 2))"
}
