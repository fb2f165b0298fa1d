#!/usr/bin/env bash
# Draws the show's icon, the logo's K on black, from the logo designs in data/art: the PNGs of the
# Linux desktop entry and intro.ico of the Windows programs. The files are committed; run this
# after changing the logo's letter designs. Needs makeart (any build) and ImageMagick.
# Usage: bash packaging/icon/make-icon.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: make-icon.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The logo spelling "K" alone puts the letter in the middle of its 448 x 88 picture.
"$build/makeart" --out "$work" --word K --src data/art >/dev/null
convert "$work/logo.gif" -crop 96x88+176+0 +repage -background black -gravity center -extent 96x96 \
  "$work/k96.png"
# No dates or other text in the files, so the same designs give the same bytes.
plain=(-strip -define "png:exclude-chunks=date,time")
for size in 16 32 48 256; do
  convert "$work/k96.png" -filter Lanczos -resize ${size}x${size} "${plain[@]}" "$work/k$size.png"
done
cp "$work/k48.png" packaging/icon/kestran-intro-48.png
cp "$work/k256.png" packaging/icon/kestran-intro-256.png
convert "$work/k16.png" "$work/k32.png" "$work/k48.png" "$work/k256.png" packaging/icon/intro.ico
