#!/usr/bin/env bash
# fuzz-long.sh -- long runs of every libFuzzer target: each runs for the given minutes from its
# corpus kept under build/fuzz/corpus-long/NAME (grown across runs) plus the committed seeds in
# fuzz/corpus/, restarts after a finding until its time is up, keeps the failing inputs under
# build/fuzz/findings/NAME, and ends with one summary line per target.
# Usage: bash scripts/fuzz-long.sh [-m MINUTES] [-j JOBS] [-n NICE] [--no-build] [TARGET...]
#   -m  minutes per target (default 60)      -j  targets run at once (default 1)
#   -n  nice level of the runs (default 19)  TARGET  e.g. gif_fuzz (default: every target)
set -uo pipefail
cd "$(dirname "$0")/.."

minutes=60
jobs=1
niceness=19
build=1
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    -m) minutes=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    -n) niceness=$2; shift 2 ;;
    --no-build) build=0; shift ;;
    -h | --help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz-long: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ $minutes =~ ^[0-9]+$ && $minutes -gt 0 ]] || { echo "fuzz-long: -m takes whole minutes" >&2; exit 2; }
[[ $jobs =~ ^[0-9]+$ && $jobs -gt 0 ]] || { echo "fuzz-long: -j takes a whole number" >&2; exit 2; }

if [ "$build" -eq 1 ]; then
  { cmake --preset fuzz >/dev/null && nice -n "$niceness" cmake --build --preset fuzz; } || exit 1
fi
if [ ${#targets[@]} -eq 0 ]; then
  for path in build/fuzz/fuzz/*_fuzz; do [ -x "$path" ] && targets+=("$(basename "$path")"); done
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz-long: no fuzz targets built" >&2; exit 1; }

out=build/fuzz/long
mkdir -p "$out"

# One target for its minutes; writes its summary line to $out/NAME.summary.
run_target() {
  local name=$1 target=build/fuzz/fuzz/$1
  local corpus=build/fuzz/corpus-long/$name findings=build/fuzz/findings/$name
  local seeds=fuzz/corpus/${name%_fuzz}
  mkdir -p "$corpus" "$findings"
  local seedArgs=()
  [ -d "$seeds" ] && seedArgs=("$seeds")
  local start end now log runs=0 crashes=0 execs=0 cov="" ft="" units
  start=$(date +%s)
  end=$((start + minutes * 60))
  : >"$out/$name.log"
  while now=$(date +%s) && [ "$now" -lt "$end" ]; do
    runs=$((runs + 1))
    log=$out/$name.run$runs.log
    nice -n "$niceness" "$target" -max_total_time=$((end - now)) -rss_limit_mb=2048 -timeout=60 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "${seedArgs[@]}" >"$log" 2>&1
    local status=$?
    # Executions: the final statistics, or the last status line of a run cut short by a finding.
    units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    [ -n "$units" ] || units=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
    execs=$((execs + ${units:-0}))
    local last
    last=$(grep -E '^#[0-9]+.* cov: ' "$log" | tail -n 1)
    if [ -n "$last" ]; then
      cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$last")
      ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$last")
    fi
    cat "$log" >>"$out/$name.log"
    rm -f "$log"
    if [ "$status" -ne 0 ]; then
      crashes=$((crashes + 1))
      # A target that fails at once would spin: stop after the first few in a row.
      [ $(($(date +%s) - now)) -lt 5 ] && [ "$crashes" -ge 3 ] && break
    fi
  done
  local took=$(($(date +%s) - start))
  local rate=0
  [ "$took" -gt 0 ] && rate=$((execs / took))
  printf 'fuzz-long: %-16s %4d min, %10d executions, %6d exec/s, cov: %s ft: %s, corpus %d files, crashes %d%s\n' \
    "$name" $((took / 60)) "$execs" "$rate" "${cov:-?}" "${ft:-?}" "$(find "$corpus" -type f | wc -l)" \
    "$crashes" "$([ "$crashes" -gt 0 ] && echo " (inputs in $findings)")" >"$out/$name.summary"
}

running=0
for name in "${targets[@]}"; do
  [ -x "build/fuzz/fuzz/$name" ] || { echo "fuzz-long: no build/fuzz/fuzz/$name" >&2; exit 1; }
  echo "fuzz-long: $name for $minutes min (log: $out/$name.log)"
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=0
for name in "${targets[@]}"; do
  cat "$out/$name.summary"
  grep -qE 'crashes [1-9]' "$out/$name.summary" && failed=1
done
exit "$failed"
