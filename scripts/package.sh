#!/usr/bin/env bash
# Builds the release from this checkout into dist/: the Windows zip, the Linux tarball, the
# Debian package, the web page(s), the source tarball of the commit and SHA256SUMS over them. Everything is built afresh (presets
# release, release-windows, release-web) and made so that the same commit gives the same bytes
# in any folder at any hour: times from the last commit (SOURCE_DATE_EPOCH), no build paths, no
# link time, archives in a fixed order with fixed owners and modes. scripts/check-reproducible.sh
# builds twice and compares.
# Usage: bash scripts/package.sh [--reuse-builds]
#   --reuse-builds  builds on in the existing release folders instead of afresh (quicker, while
#                   working on the packaging; not for a release)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh package

version=$(head -n 1 VERSION)
if [ "$(grep -m 1 '^## ' CHANGELOG.md)" != "## $version" ]; then
  echo "package: CHANGELOG.md does not start with version $version (a '## $version' section)" >&2
  exit 1
fi
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export TZ=UTC LC_ALL=C.UTF-8
umask 022
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "package: warning: uncommitted changes; the packages are not those of $(git rev-parse --short HEAD)" >&2
fi
# The maintainer named in the Debian package.
maintainer=${INTRO_MAINTAINER:-"The KESTRAN intro authors <kestran-intro@users.invalid>"}
# The web pages to ship, where the web preset makes them (one that is not built is left out).
web_pages=(intro.html maker.html)

fresh=1
[ "${1:-}" = --reuse-builds ] && fresh=0
for preset in release release-windows release-web; do
  echo "=== package: build $preset"
  [ $fresh = 1 ] && rm -rf "build/$preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
linux=build/release
windows=build/release-windows
web=build/release-web

work=build/package
dist=dist
rm -rf "$work" "$dist"
mkdir -p "$work" "$dist"

# Text with this release's version put in; crlf for the Windows readers.
fill() { sed "s/@VERSION@/$version/g" "$1"; }
crlf() { sed 's/$/\r/' "$1"; }
# Fixed modes and the commit's time on everything under a folder.
settle() {
  find "$1" -type d -exec chmod 0755 {} +
  find "$1" -type f -exec chmod 0644 {} +
  [ $# -gt 1 ] && chmod 0755 "${@:2}"
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}
# A tar.gz of one folder: names sorted, owner root, the commit's time, no gzip header time.
tarball() {
  tar -C "$(dirname "$1")" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" -cf - "$(basename "$1")" | gzip -9n >"$2"
}

echo "=== package: Windows zip"
name=kestran-intro-$version-windows-x86_64
stage=$work/$name
mkdir -p "$stage"
cp "$windows/intro.exe" "$windows/introtool.exe" "$stage/"
fill packaging/windows/README.txt.in >"$work/README.txt"
crlf "$work/README.txt" >"$stage/README.txt"
crlf LICENSE >"$stage/LICENSE.txt"
crlf THIRD-PARTY.txt >"$stage/THIRD-PARTY.txt"
settle "$stage" "$stage/intro.exe" "$stage/introtool.exe"
# -X: no owners or extra times; names in sorted order; no folder entries. Zip times are local
# times, hence TZ=UTC above.
(cd "$work" && find "$name" -type f | sort | zip -q -X -D -9 "$root/$dist/$name.zip" -@)

echo "=== package: Linux tarball"
name=kestran-intro-$version-linux-x86_64
stage=$work/$name
mkdir -p "$stage"
cp "$linux/intro" "$linux/introtool" "$linux/makeart" "$linux/makesong" LICENSE THIRD-PARTY.txt "$stage/"
fill packaging/linux/README.txt.in >"$stage/README.txt"
settle "$stage" "$stage/intro" "$stage/introtool" "$stage/makeart" "$stage/makesong"
tarball "$stage" "$dist/$name.tar.gz"

echo "=== package: Debian package"
deb=$work/deb
doc=$deb/usr/share/doc/kestran-intro
mkdir -p "$deb/DEBIAN" "$deb/usr/bin" "$deb/usr/share/man/man1" "$deb/usr/share/applications" \
  "$deb/usr/share/icons/hicolor/48x48/apps" "$deb/usr/share/icons/hicolor/256x256/apps" "$doc"
programs=(intro introtool makeart makesong)
for p in "${programs[@]}"; do cp "$linux/$p" "$deb/usr/bin/"; done
# Manual pages from each program's --help and packaging/debian/PROGRAM.h2m, written for those
# who installed the package; makesong's carries the song text's format from makesong --format.
man_page() {
  local program=$1 summary=$2
  shift 2
  # An example is a line of its own, not a word of a filled paragraph.
  help2man --no-info --name="$summary" "$@" "$linux/$program" |
    awk '/^\.S[HS] .*[Ee][Xx][Aa][Mm][Pp][Ll][Ee]/ { ex = 1; print; next } /^\.(S[HS]|PP)/ { ex = 0 }
         { print } ex && !/^\./ { print ".br" }' | gzip -9n >"$deb/usr/share/man/man1/$program.1.gz"
}
# The format as roff: backslashes escaped, a blank line a new paragraph, "- " items as bullets.
{
  echo "[SONG TEXT]"
  "$linux/makesong" --format | tail -n +3 |
    sed -e 's/\\/\\e/g' -e 's/^  //' -e "s/^\([.']\)/\\\&\1/" -e 's/^$/.PP/' -e 's/^- /.IP \\(bu 2\n/'
} >"$work/makesong-format.h2m"
man_page intro "the KESTRAN trainer intro" --include=packaging/debian/intro.h2m
man_page introtool "the KESTRAN intro headless: frames, trace, music, and the release commands"
man_page makeart "build the KESTRAN intro's pictures from their designs, or import your own" \
  --include=packaging/debian/makeart.h2m
man_page makesong "compile a song text into the module the KESTRAN intro plays" \
  --include=packaging/debian/makesong.h2m --include="$work/makesong-format.h2m"
cp packaging/linux/kestran-intro.desktop "$deb/usr/share/applications/"
cp packaging/icon/kestran-intro-48.png "$deb/usr/share/icons/hicolor/48x48/apps/kestran-intro.png"
cp packaging/icon/kestran-intro-256.png "$deb/usr/share/icons/hicolor/256x256/apps/kestran-intro.png"
{
  echo "KESTRAN intro $version: the programs intro, introtool, makeart and makesong."
  echo
  cat LICENSE
  echo
  cat THIRD-PARTY.txt
  echo
  echo "On Debian systems, the complete text of the GNU General Public License version 3"
  echo "can be found in /usr/share/common-licenses/GPL-3."
} >"$doc/copyright"
sed -e "s/@VERSION@/$version/g" -e "s/@MAINTAINER@/$maintainer/g" \
  -e "s/@DATE@/$(date -R -d "@$SOURCE_DATE_EPOCH")/g" packaging/debian/changelog.in | gzip -9n >"$doc/changelog.gz"
# The libraries the programs need, as Debian's own packages would depend on them.
mkdir -p "$work/shlibs/debian"
printf 'Source: kestran-intro\n\nPackage: kestran-intro\nArchitecture: amd64\n' >"$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "${programs[@]/#/$root/$deb/usr/bin/}" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
settle "$deb" "${programs[@]/#/$deb/usr/bin/}"
# What dpkg-gencontrol would count: each file in whole KiB, and one for each folder.
installed_size=$(find "$deb" -path "$deb/DEBIAN" -prune -o \( -type f -printf '%s\n' \) -o \( -type d -printf '1024\n' \) |
  awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
sed -e "s/@VERSION@/$version/g" -e "s/@MAINTAINER@/$maintainer/g" -e "s/@DEPENDS@/$depends/g" \
  -e "s/@INSTALLED_SIZE@/$installed_size/g" packaging/debian/control.in >"$deb/DEBIAN/control"
(cd "$deb" && find usr -type f | sort | xargs md5sum) >"$deb/DEBIAN/md5sums"
settle "$deb/DEBIAN"
touch -h -d "@$SOURCE_DATE_EPOCH" "$deb"
dpkg-deb --root-owner-group --threads-max=1 -Zxz --build "$deb" "$dist/kestran-intro_${version}_amd64.deb" >/dev/null

echo "=== package: web pages"
for page in "${web_pages[@]}"; do
  [ -f "$web/$page" ] && cp "$web/$page" "$dist/"
done

# The complete source of the commit, for the programs that link a GPL library (introtool,
# introtool.exe, makeart, maker.html): git archive's tree, retarred with the same fixed order, owner and time.
echo "=== package: source"
source_name=kestran-intro-$version-source
git archive --format=tar --prefix="$source_name/" HEAD | tar -C "$work" -xf -
tarball "$work/$source_name" "$dist/$source_name.tar.gz"
settle "$dist"

(cd "$dist" && find . -maxdepth 1 -type f -printf '%f\n' | sort | xargs sha256sum) >"$work/SHA256SUMS"
mv "$work/SHA256SUMS" "$dist/"
touch -h -d "@$SOURCE_DATE_EPOCH" "$dist/SHA256SUMS"
echo "=== package: dist/ (version $version, commit $(git rev-parse --short HEAD))"
cat "$dist/SHA256SUMS"
