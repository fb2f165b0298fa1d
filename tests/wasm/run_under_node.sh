#!/usr/bin/env bash
# run_under_node.sh -- a test program of the web build (one script with its module inside) under
# Node.js: the same code as the native tests, compiled for WebAssembly.
# Usage: bash run_under_node.sh PROGRAM.js   Exit 77 = skipped: no such program (cmake --preset web)
# or no Node.js.
set -u
program=${1:?usage: run_under_node.sh PROGRAM.js}
if [ ! -f "$program" ]; then
  echo "SKIP: no $program (cmake --preset web)"
  exit 77
fi
if ! command -v node >/dev/null; then
  echo "SKIP: node is not installed"
  exit 77
fi
exec node "$program"
