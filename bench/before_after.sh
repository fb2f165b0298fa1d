#!/usr/bin/env bash
# before_after.sh -- the measurements behind the README's performance table, taken side by side:
# two builds (each a build folder with bench/intro_bench, introtool and intro), run alternately
# (before, after, before, ...) so that whatever else the machine does falls on both alike. The
# development machine is a shared virtual machine whose speed drifts from minute to minute, so
# the alternation is fine-grained: short benchmark passes, one start-up process at a time.
#   bash bench/before_after.sh BEFORE_BUILD AFTER_BUILD OUT_DIR [XVFB_RUNS=5] [BENCH_PASSES=15]
# Writes OUT_DIR/bench.csv (for bench/perf_report.py: one line per benchmark and pass),
# OUT_DIR/startup.txt (task-clock of 'introtool show --frames 17' in milliseconds, one line per
# process, 20 each) and OUT_DIR/xvfb.txt (bench/intro_cpu_share.sh, 30 s a run).
set -euo pipefail
before=${1:?usage: before_after.sh BEFORE_BUILD AFTER_BUILD OUT_DIR [XVFB_RUNS] [BENCH_PASSES]}
after=${2:?usage: before_after.sh BEFORE_BUILD AFTER_BUILD OUT_DIR [XVFB_RUNS] [BENCH_PASSES]}
out=${3:?usage: before_after.sh BEFORE_BUILD AFTER_BUILD OUT_DIR [XVFB_RUNS] [BENCH_PASSES]}
runs=${4:-5}
passes=${5:-15}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
: >"$out/bench.csv"
: >"$out/startup.txt"
: >"$out/xvfb.txt"

build_of() { if [ "$1" = after ]; then echo "$after"; else echo "$before"; fi; }

for ((pass = 1; pass <= passes; ++pass)); do
  for side in before after; do
    "$(build_of $side)/bench/intro_bench" --benchmark_filter='^BM_(ShowFrame|ShowLayer|Startup)' \
      --benchmark_min_time=0.3 --benchmark_format=csv 2>/dev/null | grep '^"BM_' |
      sed "s/^/$side,$pass,/" >>"$out/bench.csv"
  done
done

if command -v perf >/dev/null; then
  for _ in $(seq 20); do
    for side in before after; do
      ms=$(perf stat -x, -e task-clock "$(build_of $side)/introtool" show --frames 17 2>&1 >/dev/null |
        awk -F, '/task-clock/ { print $1 }')
      echo "$side $ms" >>"$out/startup.txt"
    done
  done
fi

for ((run = 1; run <= runs; ++run)); do
  for side in before after; do
    bash "$here/intro_cpu_share.sh" "$(build_of $side)/intro" 30 1 | sed "s/^/$side /" >>"$out/xvfb.txt"
  done
done
echo "before_after: $passes benchmark passes, 20 start-ups and $runs Xvfb runs each in $out"
