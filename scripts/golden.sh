#!/usr/bin/env bash
# Records, or compares against, the show's pinned outputs: for three key scripts the device
# trace of 3000 frames and a checksum of every frame's pixels, and 120 s of the song.
# A refactoring or an optimisation must leave all of them byte-identical.
#   scripts/golden.sh record DIR [BUILD]   writes DIR/{none,menu,space}.{trace,crc} and DIR/song.wav
#   scripts/golden.sh compare DIR [BUILD]  renders again and compares; exit 1 on any difference
set -euo pipefail
mode=${1:?record or compare}
dir=${2:?folder}
build=${3:-build/default}
tool=$build/introtool
[ -x "$tool" ] || { echo "golden: no $tool; build first" >&2; exit 2; }

declare -A scripts=(
  [none]=""
  # Down the list, switch options on and off, walk to START GAME and confirm it.
  [menu]="DOWN@40,RETURN@50,DOWN@70-90,RETURN@100,UP@120,RETURN@130,DOWN@150-260,RETURN@280,UP@300-310"
  [space]="SPACE@100,SPACE@400"
)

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
  (cd "$work/png" && cksum frame-*.png) >"$out/$name.crc"
done
"$tool" music --seconds 120 --out "$out/song.wav" >/dev/null

if [ "$mode" = compare ]; then
  bad=0
  for f in none.trace none.crc menu.trace menu.crc space.trace space.crc song.wav; do
    if cmp -s "$dir/$f" "$out/$f"; then echo "golden: $f identical"; else echo "golden: $f DIFFERS"; bad=1; fi
  done
  exit $bad
fi
echo "golden: recorded in $dir"
