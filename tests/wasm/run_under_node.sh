#!/usr/bin/env bash
# run_under_node.sh -- a Node.js test program: one of the web build (one script with its module
# inside, the same code as the native tests compiled for WebAssembly) or a browser test of
# tests/web, with its arguments.
# Usage: bash run_under_node.sh PROGRAM.js|PROGRAM.mjs [ARG...]   Exit 77 = skipped (under
# CI=true: 1, a failure): no such program (cmake --preset web) or no Node.js.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/e2e_lib.sh"
program=${1:?usage: run_under_node.sh PROGRAM.js [ARG...]}
[ -f "$program" ] || e2e_skip "no $program (cmake --preset web)"
command -v node >/dev/null || e2e_skip "node is not installed"
exec node "$@"
