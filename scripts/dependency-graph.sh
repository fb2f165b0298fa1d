#!/usr/bin/env bash
# Draws the libraries and programs as the build links them, to docs/dependencies.png: every
# arrow points from a user to what it uses, and the layers read top to bottom.
#   scripts/dependency-graph.sh [BUILD_DIR]   (needs graphviz's dot)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
mkdir -p "$build/graphviz" docs
cmake -S . -B "$build" --graphviz="$build/graphviz/intro.dot" >/dev/null
# Top to bottom, programs first.
sed 's/^digraph "\([^"]*\)" {/digraph "\1" {\n  rankdir=TB; node [fontname="Helvetica"];/' \
  "$build/graphviz/intro.dot" >"$build/graphviz/intro-tb.dot"
dot -Tpng -Gdpi=80 "$build/graphviz/intro-tb.dot" -o docs/dependencies.png
echo "dependency-graph: docs/dependencies.png"
