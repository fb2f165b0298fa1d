#!/usr/bin/env bash
# Tests the downloads that scripts/package.sh left in dist/ as a user meets them: the archives
# unpack and every program in them answers --version with the one version (the Windows
# programs under Wine) and helps itself there (intro --help, makeart --word, makesong --format;
# the READMEs name maker.html), the Windows programs carry their version resource and the pages their
# version, SHA256SUMS holds, lintian finds no error in the Debian package, and the package
# installs into a fresh Debian root where `introtool show --frames 17` runs from /usr/bin.
# Needs root (chroot) and Debian's mirror for the package's dependencies. The fresh root is
# made once with debootstrap into build/debian-root-base (or copied from
# INTRO_DEBIAN_ROOT_BASE when that is set) and copied anew for every run.
# Usage: bash scripts/test-packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh package
version=$(head -n 1 VERSION)
dist=$PWD/dist
work=$(mktemp -d "${TMPDIR:-/tmp}/kestran-packages.XXXXXX")
root=$work/root
cleanup() {
  mountpoint -q "$root/proc" && umount "$root/proc"
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: expected '$2', got '$3'"; failures=$((failures + 1)); fi
}

if (cd "$dist" && sha256sum --quiet -c SHA256SUMS); then echo "ok: SHA256SUMS"; else echo "FAILED: SHA256SUMS"; failures=$((failures + 1)); fi

tar -C "$work" -xzf "$dist/kestran-intro-$version-linux-x86_64.tar.gz"
linux=$work/kestran-intro-$version-linux-x86_64
for p in intro introtool makeart makesong; do
  check "$p --version (tarball)" "$p $version" "$("$linux/$p" --version)"
done
for f in README.txt LICENSE THIRD-PARTY.txt; do check "tarball has $f" yes "$([ -s "$linux/$f" ] && echo yes)"; done
# The programs help themselves where they were unpacked, without a display or the source tree.
status() { if "$@" >/dev/null 2>&1; then echo 0; else echo $?; fi; }
check "intro --help (tarball)" "0:yes" "$(status env -u DISPLAY "$linux/intro" --help):$(
  env -u DISPLAY "$linux/intro" --help | grep -q maker.html && echo yes)"
check "intro --bogus is refused (tarball)" 2 "$(status env -u DISPLAY "$linux/intro" --bogus)"
mkdir "$work/art"
check "makeart --word from the tarball" "0:yes" "$(cd "$work/art" && status "$linux/makeart" --out logo --word SKYBOUND):$(
  [ -s "$work/art/logo/logo.gif" ] && echo yes)"
check "a failed makeart leaves no folder" "1:no" "$(cd "$work/art" && status "$linux/makeart" --out bad --word SKY-X):$(
  [ -e "$work/art/bad" ] && echo yes || echo no)"
check "makesong --format (tarball)" yes "$("$linux/makesong" --format | grep -q '^Sequence' && echo yes)"

(cd "$work" && unzip -q "$dist/kestran-intro-$version-windows-x86_64.zip")
windows=$work/kestran-intro-$version-windows-x86_64
export WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$HOME/.wine}
for p in intro introtool; do
  check "$p.exe --version (zip, Wine)" "$p $version" "$(wine "$windows/$p.exe" --version 2>/dev/null | tr -d '\r')"
  check "$p.exe version resource" "$version" \
    "$(strings -el "$windows/$p.exe" | grep -A1 -x ProductVersion | tail -n 1)"
done
check "README.txt has CRLF line ends" "$(wc -l <"$windows/README.txt")" "$(grep -c $'\r$' "$windows/README.txt")"
check "intro.exe --help (zip, Wine)" yes "$(wine "$windows/intro.exe" --help 2>/dev/null | grep -q '^Usage: intro.exe' && echo yes)"
for readme in "$linux/README.txt" "$windows/README.txt"; do
  check "$(basename "$(dirname "$readme")")/README.txt names maker.html" yes "$(grep -q maker.html "$readme" && echo yes)"
done
for f in LICENSE.txt THIRD-PARTY.txt; do check "zip has $f" yes "$([ -s "$windows/$f" ] && echo yes)"; done
for page in "$dist"/*.html; do
  check "$(basename "$page") names its version" 1 "$(grep -c "<meta name=\"generator\" content=\"intro $version\">" "$page")"
done

deb=$dist/kestran-intro_${version}_amd64.deb
echo "=== lintian"
if lintian --fail-on error "$deb"; then echo "ok: lintian finds no error"; else echo "FAILED: lintian"; failures=$((failures + 1)); fi

echo "=== the package in a fresh Debian root"
base=${INTRO_DEBIAN_ROOT_BASE:-$PWD/build/debian-root-base}
if [ ! -x "$base/usr/bin/apt-get" ]; then
  rm -rf "$base"
  debootstrap --variant=minbase bookworm "$base" http://deb.debian.org/debian >"$work/debootstrap.log" ||
    { tail "$work/debootstrap.log"; exit 1; }
fi
cp -a "$base" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
# No services start inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 0755 "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >"$work/install.log" 2>&1 ||
  { tail "$work/install.log"; exit 1; }
for p in intro introtool makeart makesong; do
  check "$p --version (installed)" "/usr/bin/$p:$p $version" "$(in_root sh -c "command -v $p"):$(in_root "$p" --version)"
  check "$p manual page" yes "$(in_root test -s "/usr/share/man/man1/$p.1.gz" && echo yes)"
  # Written for those who installed the package: no build steps of the source tree.
  check "$p manual page has no build steps" 0 "$(zcat "$root/usr/share/man/man1/$p.1.gz" | grep -ci cmake)"
done
check "makesong manual page carries the song text's format" yes \
  "$(zcat "$root/usr/share/man/man1/makesong.1.gz" | grep -q '^\.SH "SONG TEXT"' && echo yes)"
in_root mkdir -p /tmp/frames
if in_root introtool show --frames 17 --png-dir /tmp/frames --png-every 17; then
  check "introtool show --frames 17 (installed)" "/tmp/frames/frame-000017.png" "$(in_root sh -c 'ls /tmp/frames/*.png')"
else
  echo "FAILED: introtool show --frames 17 (installed)"
  failures=$((failures + 1))
fi
check "desktop entry and icon" yes "$(in_root test -s /usr/share/applications/kestran-intro.desktop &&
  in_root test -s /usr/share/icons/hicolor/256x256/apps/kestran-intro.png && echo yes)"

echo "test-packages: $failures failed"
[ "$failures" -eq 0 ]
