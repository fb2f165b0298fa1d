#!/usr/bin/env bash
# intro_cpu_share.sh -- what the real show costs on a desktop without a GPU: intro on a virtual
# 1280x1024 X screen, its CPU time (user + system, all threads) over a window of wall time, as a
# share of one core. Several runs, one line each; run it with the before and after builds in turn.
#   bash bench/intro_cpu_share.sh INTRO [SECONDS=30] [RUNS=3]
set -euo pipefail
intro=${1:?usage: intro_cpu_share.sh INTRO [SECONDS] [RUNS]}
seconds=${2:-30}
runs=${3:-3}
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 77; }
ticks=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

for ((run = 1; run <= runs; ++run)); do
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
  xvfb=$!
  read -r display <&3
  DISPLAY=:$display "$intro" >/dev/null 2>&1 &
  pid=$!
  sleep 3  # past start-up and the first frames
  start=$(cpu_ticks "$pid")
  t0=$(date +%s.%N)
  sleep "$seconds"
  end=$(cpu_ticks "$pid")
  t1=$(date +%s.%N)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  awk -v a="$start" -v b="$end" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v run="$run" \
    'BEGIN { printf "run %d: %.1f %% of one core (%.2f s CPU in %.2f s)\n", run, 100 * (b - a) / hz / (t1 - t0), (b - a) / hz, t1 - t0 }'
done
