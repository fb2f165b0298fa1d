#!/usr/bin/env bash
# Installs what is missing, builds the show and starts it (ESC ends it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target intro introtool
exec ./build/default/intro
