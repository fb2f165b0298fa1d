#!/usr/bin/env bash
# e2e_palette_reduction.sh -- reductioncheck of another build, run where that build runs: the
# Windows one under Wine, the WebAssembly one under Node.js. It holds the same pinned checksums as
# the Linux one, so a pass means that build reduces pictures to the same bytes.
# Usage: bash e2e_palette_reduction.sh windows|web BUILD_DIR
#   Exit 77 = skipped (under CI=true: 1, a failure): that build's reductioncheck, or Wine or
#   Node.js, is missing.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

target=${1:?usage: e2e_palette_reduction.sh windows|web BUILD_DIR}
build=${2:?usage: e2e_palette_reduction.sh windows|web BUILD_DIR}

case $target in
  windows)
    program=$build/reductioncheck.exe
    [ -f "$program" ] || e2e_skip "no $program (cmake --preset windows)"
    command -v wine >/dev/null || e2e_skip "wine is not installed"
    prefix=$(mktemp -d)
    trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null; rm -rf "$prefix"' EXIT
    # Wine's own start-up notes go to stderr; the check's lines come through as they are.
    WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wine "$program" 2>/dev/null | tr -d '\r'
    status=${PIPESTATUS[0]}
    ;;
  web)
    program=$build/reductioncheck.js
    [ -f "$program" ] || e2e_skip "no $program (cmake --preset web)"
    command -v node >/dev/null || e2e_skip "node is not installed"
    node "$program"
    status=$?
    ;;
  *)
    echo "usage: e2e_palette_reduction.sh windows|web BUILD_DIR" >&2
    exit 2
    ;;
esac
exit "$status"
