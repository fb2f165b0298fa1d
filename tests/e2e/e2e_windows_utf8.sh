#!/usr/bin/env bash
# e2e_windows_utf8.sh -- introtool.exe under Wine with paths its ANSI code page cannot spell: a
# release in a folder named "Łukasz" is checked (its logo, signature and song found beside it),
# patched into a program written into that folder, and dumped back from there with its files.
# Usage: bash e2e_windows_utf8.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]
#   WINDOWS_BUILD_DIR defaults to build/windows of this checkout. Exit 77 = skipped: the Windows
#   build or Wine is missing.
set -u

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/e2e/e2e_lib.sh
. "$source_dir/tests/e2e/e2e_lib.sh"
linux_build=${1:?usage: e2e_windows_utf8.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]}
windows_build=${2:-${INTRO_WINDOWS_BUILD:-$source_dir/build/windows}}
introtool_exe=$windows_build/introtool.exe
[ -f "$introtool_exe" ] || e2e_skip "no Windows build in $windows_build (cmake --preset windows)"
# The Windows program is the same in every suite: it runs once, with the plain build.
if ldd "$linux_build/introtool" 2>/dev/null | grep -qE 'lib(asan|tsan|ubsan)'; then
  e2e_skip "a sanitizer build; the Wine tests run with the plain build"
fi
e2e_require wine wineboot wineserver

e2e_init e2e_windows_utf8
# Wine turns the command line's bytes into Windows' wide characters by the locale.
export LC_ALL=C.UTF-8 WINEPREFIX=$E2E_WORK/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
wineboot -i >"$E2E_WORK/wineboot.log" 2>&1 || e2e_skip "wineboot failed: $(tail -n 3 "$E2E_WORK/wineboot.log")"
trap 'wineserver -k 2>/dev/null; e2e_cleanup' EXIT

folder=$E2E_WORK/Łukasz
mkdir -p "$folder"
cp "$source_dir"/examples/skybound/{release.txt,logo.png,signature.gif,song.fc14} "$folder/"

if wine "$introtool_exe" release check "$folder/release.txt" >"$E2E_WORK/check.out" 2>&1; then
  e2e_pass "release check finds the release's files in a folder named Łukasz"
else
  e2e_fail "release check in Łukasz: $(tr -d '\r' <"$E2E_WORK/check.out" | grep -v ': warning: ' | head -n 3)"
fi

if wine "$introtool_exe" release patch "$introtool_exe" "$folder/release.txt" --out "$folder/patched.exe" \
  >"$E2E_WORK/patch.out" 2>&1 && [ -s "$folder/patched.exe" ]; then
  e2e_pass "release patch writes its program into Łukasz"
else
  e2e_fail "release patch into Łukasz: $(tr -d '\r' <"$E2E_WORK/patch.out" | grep -v ': warning: ' | head -n 3)"
fi
# No temporary is left beside it.
leftover=$(find "$folder" -name '*.partial' | head -n 1)
[ -z "$leftover" ] || e2e_fail "a temporary was left behind: $leftover"

# What was written there reads back there, with the release's title, and its pictures and song
# written beside it are found again by the release file that names them.
title=$(grep -m 1 '^title ' "$folder/release.txt")
if wine "$introtool_exe" release dump "$folder/patched.exe" --out "$folder/dumped.txt" --assets "$folder/parts" \
  >"$E2E_WORK/dump.out" 2>&1 && tr -d '\r' <"$folder/dumped.txt" | grep -qxF "$title"; then
  e2e_pass "release dump reads the patched program back from Łukasz"
else
  e2e_fail "release dump from Łukasz: $(tr -d '\r' <"$E2E_WORK/dump.out" | head -n 3)"
fi
if ! grep -q '^logo "parts/logo.gif"' "$folder/dumped.txt" ||
  ! wine "$introtool_exe" release check "$folder/dumped.txt" >"$E2E_WORK/recheck.out" 2>&1; then
  e2e_fail "the dumped release in Łukasz: $(tr -d '\r' <"$E2E_WORK/recheck.out" | grep -v ': warning: ' | head -n 3)"
else
  e2e_pass "the dumped release names its files in Łukasz so that check finds them"
fi
e2e_finish
