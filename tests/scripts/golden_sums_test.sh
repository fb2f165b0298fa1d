#!/usr/bin/env bash
# golden_sums_test.sh -- scripts/golden.sh pins what the show draws and plays, not how a file
# holds it: the same pixels in PNG files of other bytes (another zlib level, another colour type)
# give the same frame checksums, one pixel changed gives another; the same samples behind another
# WAV header (other chunks before the data, one of odd size) give the same song checksum, one
# sample changed gives another.
# Usage: bash golden_sums_test.sh
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
golden=$root/scripts/golden.sh
source "$root/tests/e2e/e2e_lib.sh"
e2e_init golden_sums
work=$E2E_WORK

# The frames: one picture (half transparent) in a folder of each encoding, and one changed.
encode() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  convert "$work/picture.png" "$@" "$work/$name/frame-000001.png"
  bash "$golden" frames "$work/$name" >"$work/$name.crc" || e2e_fail "$name: no checksums"
}
convert -size 16x8 gradient:red-blue -alpha set -channel A -evaluate set 50% "$work/picture.png"
encode rgba-level9 -define png:color-type=6 -quality 95
encode rgba-level0 -define png:color-type=6 -quality 0
encode rgba-16bit -define png:color-type=6 -depth 16
encode changed -define png:color-type=6 -fill white -draw 'point 3,2'
cmp -s "$work/rgba-level9/frame-000001.png" "$work/rgba-level0/frame-000001.png" &&
  e2e_fail "the fixture's two encodings are the same bytes"
for same in rgba-level0 rgba-16bit; do
  cmp -s "$work/rgba-level9.crc" "$work/$same.crc" || e2e_fail "frames: $same's pixels are the same, its checksum differs"
done
cmp -s "$work/rgba-level9.crc" "$work/changed.crc" && e2e_fail "frames: a changed pixel gives the same checksum"
grep -qE '^frame-000001 [0-9]+ 512$' "$work/rgba-level9.crc" ||
  e2e_fail "frames: not one line of 16x8 RGBA pixels: $(cat "$work/rgba-level9.crc")"

# The song: RIFF chunks written by hand (CHUNK ID BYTES); the samples are 6 bytes.
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 24 & 255)))"; }
wav() {
  local name=$1
  shift
  : >"$work/body"
  while [ $# -gt 0 ]; do
    { printf '%s' "$1"; le32 ${#2}; printf '%s' "$2"; [ $((${#2} % 2)) = 0 ] || printf 'P'; } >>"$work/body"
    shift 2
  done
  { printf 'RIFF'; le32 $(($(stat -c %s "$work/body") + 4)); printf 'WAVE'; cat "$work/body"; } >"$work/$name.wav"
  bash "$golden" samples "$work/$name.wav" >"$work/$name.sum" || e2e_fail "$name: no checksum"
}
wav plain 'fmt ' abcdefghijklmnop data SAMPLE
wav other-header 'fmt ' ABCDEFGHIJKLMNOP LIST odd data SAMPLE
wav changed 'fmt ' abcdefghijklmnop data SAMPLF
[ "$(cat "$work/plain.sum")" = "$(printf 'SAMPLE' | cksum)" ] || e2e_fail "samples: not the data chunk's checksum"
cmp -s "$work/plain.sum" "$work/other-header.sum" || e2e_fail "samples: the same samples behind another header differ"
cmp -s "$work/plain.sum" "$work/changed.sum" && e2e_fail "samples: a changed sample gives the same checksum"

e2e_finish
