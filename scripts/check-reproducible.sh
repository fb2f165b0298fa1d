#!/usr/bin/env bash
# Checks that the release is reproducible: two clones of one commit, at paths of different
# lengths, built one after the other (so at different times) with different umasks, time zones
# and locales and without ccache, must give byte-identical dist/ folders. On a difference it
# shows the first differing file with diffoscope and keeps both clones for a closer look.
# Usage: bash scripts/check-reproducible.sh [--parallel] [COMMIT]
#   COMMIT      default HEAD; uncommitted changes are not part of it
#   --parallel  the second build starts a minute after the first instead of after its end:
#               quicker where cores are to spare, and the builds still run at different times
set -euo pipefail
cd "$(dirname "$0")/.."
parallel=0
[ "${1:-}" = --parallel ] && { parallel=1; shift; }
bash scripts/setup.sh package
commit=$(git rev-parse "${1:-HEAD}")
base=$(mktemp -d "${TMPDIR:-/tmp}/kestran-reproducible.XXXXXX")
# Only the compilers themselves: a cache must not be what makes two builds agree.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
export CCACHE_DISABLE=1

build() {
  local dir=$1 mask=$2 zone=$3 locale=$4
  git clone -q --no-checkout "$PWD" "$dir"
  git -C "$dir" checkout -q --detach "$commit"
  echo "=== reproducible: packaging $commit in $dir"
  local start=$SECONDS
  (umask "$mask" && cd "$dir" && TZ=$zone LANG=$locale bash scripts/package.sh) >"$dir.log" 2>&1 ||
    { tail -n 30 "$dir.log"; echo "reproducible: packaging in $dir failed (log: $dir.log)" >&2; exit 1; }
  echo "=== reproducible: $((SECONDS - start)) s"
}
first=$base/a
second=$base/second/checkout/at/a/longer/path
mkdir -p "$(dirname "$second")"
if [ $parallel = 1 ]; then
  build "$first" 022 UTC C.UTF-8 &
  sleep 60
  build "$second" 002 America/Los_Angeles POSIX &
  failed=0
  for job in $(jobs -p); do wait "$job" || failed=1; done
  [ $failed = 0 ] || exit 1
else
  build "$first" 022 UTC C.UTF-8
  build "$second" 002 America/Los_Angeles POSIX
fi

echo "=== reproducible: SHA256SUMS of both"
cat "$first/dist/SHA256SUMS"
if diff -r "$first/dist" "$second/dist" >/dev/null; then
  echo "reproducible: dist/ identical in both clones"
  rm -rf "$base"
  exit 0
fi
diff "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS" || true
for file in "$first"/dist/*; do
  name=$(basename "$file")
  cmp -s "$file" "$second/dist/$name" && continue
  echo "=== reproducible: first difference, $name"
  diffoscope --text - --max-report-size 200000 "$file" "$second/dist/$name" | head -n 80 || true
  break
done
echo "reproducible: dist/ DIFFERS; both clones kept in $base" >&2
exit 1
