#!/usr/bin/env bash
# Records, or compares against, the show's pinned outputs: for three key scripts the device
# trace of 3000 frames and a checksum of every frame's pixels, and 120 s of the song's samples.
# A refactoring or an optimisation must leave all of them identical. What is pinned is what the
# show draws and plays, not how a file holds it: a frame's checksum is over its RGBA pixels
# (decoded from the PNG, so another libpng or zlib level changes nothing), the song's over the
# WAV's data chunk (its samples, not the header).
#   scripts/golden.sh record DIR [BUILD]   writes DIR/{none,menu,space}.{trace,crc} and DIR/song.crc
#   scripts/golden.sh compare DIR [BUILD]  renders again and compares; exit 1 on any difference
#   scripts/golden.sh frames PNG_DIR        the checksums of a folder's frame-*.png (DIR/*.crc)
#   scripts/golden.sh samples FILE.wav      the checksum of a WAV file's samples (DIR/song.crc)
set -euo pipefail
mode=${1:?record, compare, frames or samples}

declare -A scripts=(
  [none]=""
  # Down the list, switch options on and off, walk to START GAME and confirm it.
  [menu]="DOWN@40,RETURN@50,DOWN@70-90,RETURN@100,UP@120,RETURN@130,DOWN@150-260,RETURN@280,UP@300-310"
  [space]="SPACE@100,SPACE@400"
)

# One line a frame: its name, then the CRC and length of its pixels as 8-bit RGBA, row by row.
# The frames are decoded on every core, then put back in order.
pixel_sums() {
  (cd "$1" && printf '%s\n' frame-*.png | xargs -n 50 -P "$(nproc)" bash -c '
    for png; do
      sum=$(convert "$png" -depth 8 rgba:- | cksum) || exit 255
      echo "${png%.png} $sum"
    done' _ | sort)
}

# The CRC and length of a WAV file's data chunk, found by walking its RIFF chunks.
sample_sum() {
  local wav=$1 offset=12 id size total
  total=$(stat -c %s "$wav")
  while [ $((offset + 8)) -le "$total" ]; do
    id=$(dd if="$wav" bs=1 skip="$offset" count=4 status=none)
    size=$(od -An -tu4 -j $((offset + 4)) -N4 "$wav" | tr -d ' ')
    if [ "$id" = data ]; then
      tail -c +$((offset + 9)) "$wav" | head -c "$size" | cksum
      return
    fi
    offset=$((offset + 8 + size + size % 2))
  done
  echo "golden: no data chunk in $wav" >&2
  return 1
}

case $mode in
  frames) pixel_sums "${2:?folder}"; exit ;;
  samples) sample_sum "${2:?file}"; exit ;;
  record | compare) ;;
  *) echo "golden: usage: golden.sh record|compare DIR [BUILD], frames PNG_DIR, samples FILE.wav" >&2; exit 2 ;;
esac
dir=${2:?folder}
build=${3:-build/default}
tool=$build/introtool
[ -x "$tool" ] || { echo "golden: no $tool; build first" >&2; exit 2; }
out=$dir
[ "$mode" = compare ] && out=$(mktemp -d)
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"; [ "$mode" = compare ] && rm -rf "$out"' EXIT

for name in none menu space; do
  keys=()
  [ -n "${scripts[$name]}" ] && keys=(--keys "${scripts[$name]}")
  rm -rf "$work/png"; mkdir -p "$work/png"
  "$tool" show --frames 3000 "${keys[@]}" --trace "$out/$name.trace" --png-dir "$work/png" >/dev/null
  pixel_sums "$work/png" >"$out/$name.crc"
  frames=$(find "$work/png" -name 'frame-*.png' | wc -l)
  [ "$(wc -l <"$out/$name.crc")" -eq "$frames" ] || { echo "golden: $name: a frame did not decode" >&2; exit 1; }
done
"$tool" music --seconds 120 --out "$work/song.wav" >/dev/null
sample_sum "$work/song.wav" >"$out/song.crc"

if [ "$mode" = compare ]; then
  bad=0
  for f in none.trace none.crc menu.trace menu.crc space.trace space.crc song.crc; do
    if cmp -s "$dir/$f" "$out/$f"; then echo "golden: $f identical"; else echo "golden: $f DIFFERS"; bad=1; fi
  done
  exit $bad
fi
echo "golden: recorded in $dir"
