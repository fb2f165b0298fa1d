#!/usr/bin/env bash
# web_before_after.sh -- the web page of an earlier commit beside this tree's page, in one run of
# bench/web_page_cpu.mjs (the main thread's share of a core at 60 Hz, runs alternated, medians).
# The earlier page is built from a detached git worktree of that commit in a folder outside the
# repository (kept, so a second run only measures), with the web preset.
#   bash bench/web_before_after.sh [COMMIT=59e1d6e] [RUNS=5] [NEW_PAGE=build/web/intro.html]
# Extra arguments for web_page_cpu.mjs (--seconds, --viewport, ...) go in WEB_CPU_ARGS.
set -euo pipefail
commit=${1:-59e1d6e}
runs=${2:-5}
repo=$(cd "$(dirname "$0")/.." && pwd)
new_page=${3:-$repo/build/web/intro.html}
full=$(git -C "$repo" rev-parse --verify "$commit^{commit}")
old_tree=${INTRO_OLD_TREE:-${TMPDIR:-/tmp}/intro-web-${full:0:12}}

if [ ! -f "$old_tree/build/web/intro.html" ]; then
  [ -d "$old_tree" ] || git -C "$repo" worktree add --detach "$old_tree" "$full" >&2
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  (cd "$old_tree" && cmake --preset web "${launcher[@]}" >/dev/null && cmake --build --preset web >&2)
fi

# shellcheck disable=SC2086
node "$repo/bench/web_page_cpu.mjs" --runs "$runs" ${WEB_CPU_ARGS:-} \
  "old=$old_tree/build/web/intro.html" "new=$new_page"
