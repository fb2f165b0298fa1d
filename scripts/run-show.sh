#!/usr/bin/env bash
# Installs what building and showing needs (nothing for the tests), builds the show and starts
# it (ESC ends it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh show
cmake --preset show >/dev/null
cmake --build --preset show --target intro introtool
exec ./build/show/intro
