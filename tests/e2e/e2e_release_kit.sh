#!/usr/bin/env bash
# e2e_release_kit.sh -- a whole release (PNG logo, GIF signature, a song made by makesong, ring
# text, texts: examples/skybound; its own three fonts and balls, makeart's recoloured) in the
# real programs: patched into each, `dump --assets` then
# `patch` gives the same bytes, a second patch replaces the pack instead of stacking one, and
# `--in-place` through a symbolic link patches its target; the patched introtool's trace and
# music equal `show --release` and `music --release`; a damaged pack costs one line on standard
# error and the show is then exactly the unpatched program's.
# Usage: bash e2e_release_kit.sh BUILD_DIR   (exit 77 = skipped: introtool or makesong is missing)
set -u
. "$(dirname "$0")/e2e_lib.sh"

build=${1:?usage: e2e_release_kit.sh BUILD_DIR}
introtool=$build/introtool
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
[ -x "$introtool" ] && [ -x "$build/makesong" ] && [ -x "$build/makeart" ] ||
  e2e_skip "introtool, makesong or makeart not built"
e2e_require cmp truncate tr
e2e_init e2e_release_kit
work=$E2E_WORK

# The maker's files: the song is built here from its source, as a maker would.
cp "$source_dir"/examples/skybound/{release.txt,logo.png,signature.gif,song.txt} "$work/"
"$build/makesong" "$work/song.txt" --out "$work/song.fc14" >/dev/null || e2e_fail "makesong of the example song"
cmp -s "$work/song.fc14" "$source_dir/examples/skybound/song.fc14" ||
  e2e_fail "makesong builds another module than examples/skybound/song.fc14"
# The fonts and balls: makeart's from the project's designs, every colour but the key (palette
# entry 0) moved by half the scale, so they are the release's own and not the program's.
"$build/makeart" --src "$source_dir/data/art" --out "$work/art" >/dev/null || e2e_fail "makeart"
for picture in font8 font12 font16 balls; do
  gif=$work/art/$picture.gif
  dd if="$gif" bs=1 skip=16 count=765 status=none | tr '\000-\177\200-\377' '\200-\377\000-\177' >"$work/palette"
  dd if="$work/palette" of="$gif" bs=1 seek=16 conv=notrunc status=none
  cmp -s "$gif" "$source_dir/data/assets/$picture.gif" && e2e_fail "$picture: not recoloured"
  echo "$picture art/$picture.gif" >>"$work/release.txt"
done
release=$work/release.txt
# The templates: each NAME.png is a picture the release takes as it is, without a warning.
mkdir -p "$work/templates"
cp "$work"/{logo.png,signature.gif,song.fc14} "$work/templates/"
grep -vE '^(font8|font12|font16|balls) ' "$release" >"$work/templates/release.txt"
for picture in font8 font12 font16 balls; do
  "$introtool" release template "$picture" --out "$work/templates" || e2e_fail "template $picture"
  [ -s "$work/templates/$picture-grid.png" ] && [ -s "$work/templates/$picture-guide.png" ] ||
    e2e_fail "template $picture: no grid or guide"
  echo "$picture $picture.png" >>"$work/templates/release.txt"
done
"$introtool" release check "$work/templates/release.txt" 2>"$work/templates.err" || e2e_fail "the templates' check"
grep -q warning "$work/templates.err" && e2e_fail "the templates draw warnings: $(cat "$work/templates.err")"
"$introtool" release check "$release" 2>"$work/check.err" || e2e_fail "check: $(cat "$work/check.err")"

# Every program there is: patched, taken apart and made again, patched twice.
programs=("$build/intro" "$introtool")
for other in "$build/../windows/intro.exe" "$build/../windows/introtool.exe" "$build/../web/intro.html"; do
  [ -f "$other" ] && programs+=("$other")
done
for program in "${programs[@]}"; do
  name=$(basename "$program")
  patched=$work/patched-$name
  "$introtool" release patch "$program" "$release" --out "$patched" 2>/dev/null || {
    e2e_fail "$name: patch"
    continue
  }
  cmp -s "$program" "$patched" && e2e_fail "$name: the patch changed nothing"
  "$introtool" release dump "$patched" --out "$work/$name-dump/release.txt" --assets "$work/$name-dump" \
    2>/dev/null || e2e_fail "$name: dump --assets"
  "$introtool" release patch "$program" "$work/$name-dump/release.txt" --out "$work/$name-again" 2>/dev/null &&
    cmp -s "$patched" "$work/$name-again" || e2e_fail "$name: dump --assets then patch gives other bytes"
  "$introtool" release patch "$patched" "$release" --out "$work/$name-twice" 2>/dev/null &&
    cmp -s "$patched" "$work/$name-twice" || e2e_fail "$name: patching a patched program stacks or changes it"
  "$introtool" release dump "$program" --out "$work/$name-own/release.txt" --assets "$work/$name-own" 2>/dev/null &&
    "$introtool" release patch "$program" "$work/$name-own/release.txt" --out "$work/$name-own.same" 2>/dev/null &&
    cmp -s "$program" "$work/$name-own.same" || e2e_fail "$name: its own dump --assets then patch changes it"
done
e2e_pass "patch, dump --assets and patch again, patch twice: ${#programs[@]} programs"

# --in-place through a symbolic link changes the file it points to; the link stays a link.
cp "$build/intro" "$work/real-intro"
ln -s real-intro "$work/link-intro"
"$introtool" release patch "$work/link-intro" "$release" --in-place 2>/dev/null || e2e_fail "patch --in-place"
[ -L "$work/link-intro" ] && cmp -s "$work/real-intro" "$work/patched-intro" ||
  e2e_fail "--in-place on a symbolic link did not patch its target"

# The patched introtool is show --release and music --release, frame for frame, sample for sample.
patched_tool=$work/patched-introtool
"$patched_tool" show --frames 300 --trace "$work/patched.trace" || e2e_fail "the patched introtool's show"
"$introtool" show --release "$release" --frames 300 --trace "$work/release.trace" 2>/dev/null ||
  e2e_fail "show --release"
"$introtool" show --frames 300 --trace "$work/own.trace" || e2e_fail "the unpatched show"
cmp -s "$work/patched.trace" "$work/release.trace" || e2e_fail "the patched introtool's trace differs from show --release's"
cmp -s "$work/patched.trace" "$work/own.trace" && e2e_fail "the patched introtool draws the unpatched show"
grep -vE '^(font8|font12|font16|balls) ' "$release" >"$work/no-fonts.txt"
"$introtool" show --release "$work/no-fonts.txt" --frames 300 --trace "$work/no-fonts.trace" 2>/dev/null ||
  e2e_fail "show --release without the fonts"
cmp -s "$work/patched.trace" "$work/no-fonts.trace" && e2e_fail "the patched introtool draws the program's own fonts and balls"
# The fonts sheet draws the release's fonts; without font lines, the program's.
"$introtool" release fonts --out "$work/own-fonts.png" &&
  "$introtool" release fonts "$work/no-fonts.txt" --out "$work/no-fonts.png" 2>/dev/null &&
  "$introtool" release fonts "$release" --out "$work/release-fonts.png" 2>/dev/null || e2e_fail "release fonts"
cmp -s "$work/own-fonts.png" "$work/no-fonts.png" || e2e_fail "release fonts of a release without font lines differs"
cmp -s "$work/own-fonts.png" "$work/release-fonts.png" && e2e_fail "release fonts does not draw the release's fonts"
"$patched_tool" music --seconds 10 --out "$work/patched.wav" || e2e_fail "the patched introtool's music"
"$introtool" music --release "$release" --seconds 10 --out "$work/release.wav" 2>/dev/null || e2e_fail "music --release"
"$introtool" music --seconds 10 --out "$work/own.wav" || e2e_fail "the unpatched music"
cmp -s "$work/patched.wav" "$work/release.wav" || e2e_fail "the patched introtool's music differs from music --release"
cmp -s "$work/patched.wav" "$work/own.wav" && e2e_fail "the patched introtool plays the unpatched song"
e2e_pass "the patched introtool draws and plays what show --release and music --release do"

# A song with 1.1 MB of zeros after it: check and patch carry the module alone, and the patched
# introtool uses it (before, it refused its own pack and showed its built-in logo and song).
mkdir -p "$work/padded"
cp -r "$work"/{release.txt,logo.png,signature.gif,song.fc14,art} "$work/padded/"
head -c 1100000 /dev/zero >>"$work/padded/song.fc14"
"$introtool" release check "$work/padded/release.txt" 2>"$work/padded.err" &&
  grep -q "release.txt:23: warning: the 1100000 bytes after the end of the song" "$work/padded.err" ||
  e2e_fail "check of the padded song: $(cat "$work/padded.err")"
"$introtool" release patch "$introtool" "$work/padded/release.txt" --out "$work/padded-introtool" 2>/dev/null &&
  cmp -s "$work/padded-introtool" "$patched_tool" || e2e_fail "the padded song patches other bytes than the song"
"$work/padded-introtool" show --frames 300 --trace "$work/padded.trace" 2>"$work/padded-show.err" &&
  [ ! -s "$work/padded-show.err" ] && cmp -s "$work/padded.trace" "$work/release.trace" ||
  e2e_fail "the introtool patched with the padded song does not show the release"
e2e_pass "a song with bytes after its module goes in trimmed and is used"

# Damaged packs: one line on standard error, and the program's own pictures, song and ring (its
# texts are the release's: they live in the program's text block, not in the pack).
grep -vE '^(logo|signature|font8|font12|font16|balls|song|ring) ' "$release" >"$work/texts.txt"
"$introtool" release patch "$introtool" "$work/texts.txt" --out "$work/texts-introtool" 2>/dev/null &&
  "$work/texts-introtool" show --frames 300 --trace "$work/texts.trace" || e2e_fail "the texts alone"
size=$(stat -c %s "$patched_tool")
pack=$(($(stat -c %s "$patched_tool") - $(stat -c %s "$introtool")))
damage() { # NAME: a copy of the patched introtool spoilt as named, in $work/damaged
  cp "$patched_tool" "$work/damaged"
  case $1 in
    checksum) printf '\x55' | dd of="$work/damaged" bs=1 seek=$((size - pack + 100)) conv=notrunc status=none ;;
    cut) # the pack's first half lost: the trailer's length then takes in the program's last bytes
      head -c $((size - pack)) "$patched_tool" >"$work/damaged"
      tail -c $((pack / 2)) "$patched_tool" >>"$work/damaged" ;;
    version) printf '\x09' | dd of="$work/damaged" bs=1 seek=$((size - 24)) conv=notrunc status=none ;;
  esac
}
for kind in checksum cut version; do
  damage "$kind"
  "$work/damaged" show --frames 300 --trace "$work/damaged.trace" 2>"$work/damaged.err" ||
    e2e_fail "$kind: the damaged introtool failed"
  lines=$(wc -l <"$work/damaged.err")
  [ "$lines" -eq 1 ] || e2e_fail "$kind: $lines lines on standard error: $(cat "$work/damaged.err")"
  cmp -s "$work/damaged.trace" "$work/texts.trace" || e2e_fail "$kind: the damaged program does not show its own"
  "$introtool" release check "$work/damaged" >/dev/null 2>"$work/check.err" && e2e_fail "$kind: check passes it"
  grep -q "release pack" "$work/check.err" || e2e_fail "$kind: check does not name the damage"
  echo "  $kind: $(cat "$work/damaged.err")"
done
e2e_pass "damaged packs: one line each, and the program's own show"
e2e_finish
