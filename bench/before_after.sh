#!/usr/bin/env bash
# before_after.sh -- the measurements behind the README's performance table, taken side by side:
# two builds (each a build folder with bench/intro_bench, introtool and intro), run alternately
# (before, after, before, ...) so that whatever else the machine does falls on both alike.
#   bash bench/before_after.sh BEFORE_BUILD AFTER_BUILD OUT_DIR [RUNS=5]
# Writes OUT_DIR/bench.csv (for bench/perf_report.py), OUT_DIR/startup.txt (task-clock of
# 'introtool show --frames 17', milliseconds, a median of 20 each run) and OUT_DIR/xvfb.txt
# (bench/intro_cpu_share.sh, 30 s a run).
set -euo pipefail
before=${1:?usage: before_after.sh BEFORE_BUILD AFTER_BUILD OUT_DIR [RUNS]}
after=${2:?usage: before_after.sh BEFORE_BUILD AFTER_BUILD OUT_DIR [RUNS]}
out=${3:?usage: before_after.sh BEFORE_BUILD AFTER_BUILD OUT_DIR [RUNS]}
runs=${4:-5}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
: >"$out/bench.csv"
: >"$out/startup.txt"
: >"$out/xvfb.txt"

# The median task-clock of 20 runs of introtool show --frames 17, in milliseconds.
startup() {
  for _ in $(seq 20); do
    perf stat -x, -e task-clock "$1/introtool" show --frames 17 2>&1 >/dev/null | awk -F, '/task-clock/ { print $1 }'
  done | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

for ((run = 1; run <= runs; ++run)); do
  for side in before after; do
    build=$before
    [ "$side" = after ] && build=$after
    "$build/bench/intro_bench" --benchmark_filter='^BM_(ShowFrame|ShowLayer|Startup)' --benchmark_min_time=0.5 \
      --benchmark_format=csv 2>/dev/null | grep '^"BM_' | sed "s/^/$side,$run,/" >>"$out/bench.csv"
    if command -v perf >/dev/null; then echo "$side $(startup "$build")" >>"$out/startup.txt"; fi
    bash "$here/intro_cpu_share.sh" "$build/intro" 30 1 | sed "s/^/$side /" >>"$out/xvfb.txt"
  done
done
echo "before_after: $runs runs each in $out"
