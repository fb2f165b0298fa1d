#!/usr/bin/env bash
# e2e_text_kit.sh -- the maker's kit on the real programs: dump then patch of the unchanged text
# gives each program back byte for byte (intro, introtool, and intro.exe/introtool.exe when the
# Windows build sits beside this one); a release patched into introtool is what its `assets`
# exports and what its show draws, frame for frame the same as `show --text` of the text file.
# Usage: bash e2e_text_kit.sh BUILD_DIR   (exit 77 = skipped: introtool is missing)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

build=${1:?usage: e2e_text_kit.sh BUILD_DIR}
introtool=$build/introtool
[ -x "$introtool" ] || e2e_skip "introtool not built"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

n=0
for program in "$build/intro" "$introtool" "$build/../windows/intro.exe" "$build/../windows/introtool.exe"; do
  [ -f "$program" ] || continue
  name=$(basename "$program")
  "$introtool" text dump "$program" --out "$work/$name.txt" || fail "dump $name"
  "$introtool" text check "$work/$name.txt" 2>"$work/check.err" || fail "check of the dump of $name"
  [ -s "$work/check.err" ] && fail "the default text of $name has problems: $(cat "$work/check.err")"
  "$introtool" text patch "$program" "$work/$name.txt" --out "$work/$name.same" || fail "patch $name"
  cmp "$program" "$work/$name.same" || fail "dump and patch of $name changed it"
  [ -x "$work/$name.same" ] || fail "the patched $name lost its executable bit"
  n=$((n + 1))
done
echo "round trip byte-identical for $n programs"

cp "$(dirname "$0")/skybound_release.txt" "$work/release.txt"
"$introtool" text patch "$introtool" "$work/release.txt" --out "$work/introtool-release" || fail "patch"
"$work/introtool-release" assets --out "$work/assets" || fail "the patched introtool does not run"
"$introtool" text dump "$work/assets/textblock.bin" --out "$work/exported.txt" || fail "dump of the export"
"$introtool" text dump "$work/introtool-release" --out "$work/patched.txt" || fail "dump of the patched program"
cmp "$work/exported.txt" "$work/patched.txt" || fail "assets exports another block than the patched one"
grep -qx 'title ">>  SKYBOUND RACER +12  <<"' "$work/exported.txt" || fail "the new title is not in the export"

mkdir -p "$work/patched" "$work/preview" "$work/default"
"$work/introtool-release" show --frames 120 --png-dir "$work/patched" --png-every 120 || fail "patched show"
"$introtool" show --text "$work/release.txt" --frames 120 --png-dir "$work/preview" --png-every 120 ||
  fail "show --text"
"$introtool" show --frames 120 --png-dir "$work/default" --png-every 120 || fail "default show"
cmp "$work/patched/frame-000120.png" "$work/preview/frame-000120.png" ||
  fail "the patched program draws another frame than show --text"
cmp -s "$work/patched/frame-000120.png" "$work/default/frame-000120.png" &&
  fail "the patched program draws the default menu"
echo "patched introtool exports and draws the new block"
