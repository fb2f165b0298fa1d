#!/usr/bin/env bash
# The quality gate: every source file formatted by .clang-format, and clang-tidy's fault-finding
# checks (.clang-tidy) clean over the default build's compile commands.
#   scripts/lint.sh [BUILD_DIR]   (default build/default; configure it first)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
status=0

# Vendored code stays as its authors wrote it.
mapfile -t sources < <(git ls-files '*.cpp' '*.h' ':!:third_party/libimagequant/' ':!:third_party/musl/')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "lint: some files are not formatted; run: clang-format -i \$(git ls-files '*.cpp' '*.h')"
  status=1
fi

[ -f "$build/compile_commands.json" ] || { echo "lint: no $build/compile_commands.json; configure first"; exit 1; }
# Our own translation units only; generated and third-party code is not ours to fix.
mapfile -t units < <(git ls-files '*.cpp' | grep -E '^(app|core|gfx|scene|menu|music|platform|tools|testing)/' |
  grep -vE '^platform/(win32|web)/|^app/main_win32|^tools/makerpage/')
if ! run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${units[@]}" >"$build/clang-tidy.log" 2>&1; then
  grep -E "(warning|error):" "$build/clang-tidy.log" | sort -u | head -n 40
  echo "lint: clang-tidy found problems (full log: $build/clang-tidy.log)"
  status=1
fi
[ "$status" -eq 0 ] && echo "lint: clean"
exit "$status"
