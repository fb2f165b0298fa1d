#!/usr/bin/env bash
# e2e_signed_wine.sh -- a release patched into a Windows program that is then signed, as a maker
# who wants no warning on download does: the signature (with a throw-away certificate) verifies,
# introtool release dump and check still find the release before it, introtool.exe and intro.exe
# under Wine show it (introtool.exe's device trace is the Linux show --release trace; intro.exe
# draws the release's logo), and patching the signed program again removes the signature
# with one line and gives the program patched once, its PE checksum aside.
# Usage: bash e2e_signed_wine.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]
#   WINDOWS_BUILD_DIR defaults to build/windows of this checkout. Exit 77 = skipped: the Windows
#   build or a tool is missing.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

linux_build=${1:?usage: e2e_signed_wine.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]}
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
windows_build=${2:-${INTRO_WINDOWS_BUILD:-$source_dir/build/windows}}
introtool=$linux_build/introtool
[ -f "$windows_build/intro.exe" ] && [ -f "$windows_build/introtool.exe" ] ||
  e2e_skip "no Windows build in $windows_build (cmake --preset windows)"
[ -x "$introtool" ] || e2e_skip "no Linux introtool in $linux_build"
# The Windows programs are the same in every suite: they run once, against the plain build.
if ldd "$introtool" 2>/dev/null | grep -qE 'lib(asan|tsan|ubsan)'; then
  e2e_skip "the Linux reference is a sanitizer build; the Wine test runs with the plain build"
fi
e2e_require osslsigncode openssl wine wineboot wineserver Xvfb xdotool import convert cmp
e2e_init e2e_signed_wine
e2e_calibrate "$introtool"
work=$E2E_WORK
release=$source_dir/examples/skybound/release.txt

# --- A throw-away signer, and each program patched, then signed.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Throw-away release signer" \
  -keyout "$work/key.pem" -out "$work/cert.pem" >"$work/openssl.log" 2>&1 ||
  { e2e_fail "openssl could not make a certificate: $(tail -n 2 "$work/openssl.log")"; e2e_finish; }
for program in intro introtool; do
  "$introtool" release patch "$windows_build/$program.exe" "$release" --out "$work/$program-unsigned.exe" \
    2>"$work/patch.log" || e2e_fail "$program.exe: the patch failed: $(tail -n 2 "$work/patch.log")"
  osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -n "Release" \
    -in "$work/$program-unsigned.exe" -out "$work/$program-signed.exe" >"$work/sign.log" 2>&1 ||
    e2e_fail "$program.exe: osslsigncode sign failed: $(tail -n 2 "$work/sign.log")"
done
if osslsigncode verify -CAfile "$work/cert.pem" "$work/intro-signed.exe" >"$work/verify.log" 2>&1; then
  e2e_pass "the patched, then signed intro.exe verifies"
else
  e2e_fail "the signature of the patched intro.exe does not verify: $(tail -n 3 "$work/verify.log")"
fi

# --- The kit finds the release before the signature: the same dump, files and all, as the
# unsigned program's, and a check that passes.
mkdir -p "$work/own" "$work/unsigned" "$work/signed"
for kind in own unsigned signed; do
  program=$work/intro-$kind.exe
  [ "$kind" = own ] && program=$windows_build/intro.exe
  "$introtool" release dump "$program" --out "$work/$kind/release.txt" --assets "$work/$kind" 2>"$work/dump.log"
done
if [ -s "$work/signed/song.fc14" ] && diff -r "$work/unsigned" "$work/signed" >/dev/null &&
  ! cmp -s "$work/signed/song.fc14" "$work/own/song.fc14"; then
  e2e_pass "release dump of the signed intro.exe gives its release (its logo, signature, song and texts)"
else
  e2e_fail "release dump of the signed intro.exe is not the unsigned one's: $(head -n 2 "$work/dump.log")"
fi
if "$introtool" release check "$work/intro-signed.exe" 2>"$work/check.log"; then
  e2e_pass "release check of the signed intro.exe passes"
else
  e2e_fail "release check of the signed intro.exe: $(head -n 2 "$work/check.log")"
fi

# --- Patched again: one line says the signature goes, and what is left is the program patched
# once (the PE checksum, written anew, aside), which no longer claims a signature.
"$introtool" release patch "$work/intro-signed.exe" "$release" --out "$work/intro-again.exe" 2>"$work/again.log"
expected="introtool release: $work/intro-signed.exe was signed; the patch removes its signature: sign the patched program again"
if grep -qxF "$expected" "$work/again.log" && [ "$(grep -c signature "$work/again.log")" = 1 ]; then
  e2e_pass "patching the signed intro.exe says, in one line, that its signature is removed"
else
  e2e_fail "patching the signed intro.exe said: $(grep -v ': note: the song' "$work/again.log" | head -n 3)"
fi
differing=$(cmp -l "$work/intro-again.exe" "$work/intro-unsigned.exe" 2>&1 | wc -l)
if [ "$(stat -c %s "$work/intro-again.exe")" = "$(stat -c %s "$work/intro-unsigned.exe")" ] && [ "$differing" -le 4 ] &&
  ! osslsigncode verify -CAfile "$work/cert.pem" "$work/intro-again.exe" >/dev/null 2>&1; then
  e2e_pass "the signed intro.exe patched again is the program patched once, unsigned ($differing checksum bytes differ)"
else
  e2e_fail "the signed intro.exe patched again is not the program patched once ($differing bytes differ)"
fi
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$work/intro-again.exe" \
  -out "$work/intro-again-signed.exe" >/dev/null 2>&1 &&
  osslsigncode verify -CAfile "$work/cert.pem" "$work/intro-again-signed.exe" >/dev/null 2>&1 &&
  e2e_pass "the program patched again signs and verifies" ||
  e2e_fail "the program patched again does not sign and verify"

# --- Under Wine: the signed programs read their own pack before the signature.
e2e_start_xvfb 640x480x24
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
wineboot -i >"$work/wineboot.log" 2>&1 || e2e_skip "wineboot failed: $(tail -n 3 "$work/wineboot.log")"
trap 'wineserver -k 2>/dev/null; e2e_cleanup' EXIT
wineserver -w

# introtool.exe draws, call for call, what the Linux show --release draws.
"$introtool" show --release "$release" --frames 120 --trace "$work/linux.trace" 2>/dev/null ||
  e2e_fail "the Linux show --release failed"
wine "$work/introtool-signed.exe" show --frames 120 --trace "$work/signed.trace" >"$work/show.log" 2>&1 ||
  e2e_fail "the signed introtool.exe show failed: $(tail -n 2 "$work/show.log")"
if [ -s "$work/linux.trace" ] && cmp -s "$work/signed.trace" "$work/linux.trace"; then
  e2e_pass "the signed introtool.exe under Wine shows its release (its trace is show --release's)"
else
  e2e_fail "the signed introtool.exe under Wine draws another trace than show --release"
fi

# intro.exe draws the release's logo where its own would be: the logo's band has the new logo's
# sky blue (at least half as much as the Linux show --release frame) and none of the old one's
# warm colours.
logo_colours() { # fractions of the logo's band that are warm (the old logo) and sky blue (the new)
  convert "$1" -crop 640x80+0+20 +repage -fx "(r > 0.5 && b < 0.45) ? 1 : 0" -colorspace gray -format "%[fx:mean] " info:
  convert "$1" -crop 640x80+0+20 +repage -fx "(b > 0.8 && r < 0.6 && g > 0.3) ? 1 : 0" -colorspace gray \
    -format "%[fx:mean]" info:
}
"$introtool" show --release "$release" --frames 200 --png-every 200 --png-dir "$work/soft" 2>/dev/null ||
  e2e_fail "the Linux show --release failed"
read -r _ ref_blue <<<"$(logo_colours "$work/soft/frame-000200.png")"
shows_new_logo() {
  e2e_x import -window root "$work/shot.png" 2>/dev/null || return 1
  read -r warm blue <<<"$(logo_colours "$work/shot.png")"
  awk -v w="$warm" -v b="$blue" -v rb="$ref_blue" 'BEGIN { exit !(w < 0.002 && b > rb / 2) }'
}
find_window() { window=$(e2e_x xdotool search --name '^DXapp$' 2>/dev/null | head -n 1) && [ -n "$window" ]; }
# The X11 driver leaves the window unmanaged, as full screen wants.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
e2e_background env PULSE_SERVER="unix:$work/no-such-socket" wine "$work/intro-signed.exe" >"$work/intro.log" 2>&1
intro=$E2E_PID
if e2e_wait_for 60 find_window; then
  if e2e_wait_for 60 shows_new_logo; then
    e2e_pass "the signed intro.exe under Wine draws its release's logo (blue $blue, warm $warm; show --release blue $ref_blue)"
  else
    e2e_fail "the signed intro.exe under Wine does not draw its release's logo (blue ${blue:-?}, warm ${warm:-?}; show --release blue $ref_blue)"
  fi
  e2e_x xdotool windowfocus "$window" key Escape 2>/dev/null
  e2e_wait_exit "$intro" 10 || e2e_fail "the signed intro.exe did not end on ESC"
else
  e2e_fail "the signed intro.exe opened no window: $(tail -n 3 "$work/intro.log")"
fi
e2e_finish
