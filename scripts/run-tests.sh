#!/usr/bin/env bash
# Installs what is missing, checks that it is all the scripts and tests run, then builds and
# runs every test: the Windows cross build (run under Wine by the normal suite), the web page
# (opened in Chromium by the normal suite), the normal build with the quality gate (formatting,
# clang-tidy), the AddressSanitizer + UndefinedBehaviorSanitizer build, the ThreadSanitizer
# build, and a run of every libFuzzer target. Ends with each phase's wall time and one summary
# line: `summary: N passed, M failed, K skipped`.
#
# A skipped test is not a passed one: it is counted apart, and under CI=true a test that skips
# (its tool or build missing) fails, as does the run when any test still reports itself skipped.
#
# The phases run side by side where the machine has the cores for it: one build at a time (each
# with its preset's own parallelism) while the suites, the quality gate and the fuzz targets run
# beside it; below 4 cores everything runs one after the other. Each phase's output goes to a log
# printed whole when the phase ends, so two phases never interleave.
#   FUZZ_SECONDS  how long each fuzz target runs (30)
#   FUZZ_JOBS     how many fuzz targets run at once (2)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
bash scripts/setup.sh || exit 1

source scripts/test-counts.sh

logs=$(mktemp -d)
run_start=$SECONDS
trap 'kill $(jobs -p) 2>/dev/null; wait; rm -rf "$logs"' EXIT

# A compiler cache when there is one: a second run rebuilds only what changed. The release builds
# (scripts/package.sh, scripts/check-reproducible.sh) never go through here and never use it. An
# empty launcher undoes one an earlier configure left in the cache.
launcher=ccache
command -v ccache >/dev/null || launcher=""
compilers=(-DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")

# Below 4 cores one phase at a time; from 12, the two sanitizer suites side by side as well.
cores=$(nproc)
serial=0
[ "$cores" -ge 4 ] || serial=1
tsan_after=asan-suite
[ "$cores" -ge 12 ] && tsan_after=""

# --- what the phases report: counts in $logs/PHASE.counts ("passed failed skipped" lines)
tally() { echo "$1 $2 $3" >>"$logs/$PHASE.counts"; }

# A check that is one test: passes or fails as a whole.
check() {
  if "$@"; then tally 1 0 0; else
    tally 0 1 0
    return 1
  fi
}

# Configures and builds a preset. A failed build is one failure (a good one counts nothing).
# Every preset treats warnings as errors; the web build's compiler has a cache of its own.
build() {
  local preset=$1 args
  case $preset in
    web) args=() ;;
    *) args=("${compilers[@]}") ;;
  esac
  if ! { cmake --preset "$preset" "${args[@]}" >/dev/null && cmake --build --preset "$preset"; }; then
    echo "BUILD FAILED"
    tally 0 1 0
    return 1
  fi
  if [ "$preset" = web ]; then
    (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >/dev/null) ||
      { echo "npm ci in tests/web FAILED"; tally 0 1 0; return 1; }
  fi
}

# Runs one ctest suite and counts its tests: passed, failed, and skipped apart.
suite() {
  local preset=$1 out=$logs/$PHASE.ctest counts
  ctest --preset "$preset" >"$out" 2>&1
  cat "$out"
  if ! counts=$(ctest_counts "$out"); then
    echo "no ctest summary line"
    tally 0 1 0
    return 1
  fi
  # shellcheck disable=SC2086 # the three counts
  tally $counts
  [ "$(cut -d' ' -f2 <<<"$counts")" -eq 0 ]
}

# A data race stops the program at the first report, so its test fails.
tsan_suite() { TSAN_OPTIONS=halt_on_error=1 suite tsan; }

# Every libFuzzer target for FUZZ_SECONDS, FUZZ_JOBS at a time; each target is one test.
fuzz_one() {
  local target=$1 name corpus seeds=()
  name=$(basename "$target")
  corpus=fuzz/corpus/${name%_fuzz}
  mkdir -p "build/fuzz/corpus-$name"
  [ -d "$corpus" ] && seeds=("$corpus")
  if "$target" -max_total_time="${FUZZ_SECONDS:-30}" -rss_limit_mb=2048 -print_final_stats=0 \
      "build/fuzz/corpus-$name" "${seeds[@]}" >"$logs/fuzz-$name.log" 2>&1; then
    echo "$name: ok (${FUZZ_SECONDS:-30} s)"
  else
    echo "$name: FAILED"
    tail -n 40 "$logs/fuzz-$name.log"
    return 1
  fi
}
fuzz_all() {
  local target running=0 pids=() names=() i
  for target in build/fuzz/fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    fuzz_one "$target" >"$logs/fuzz-$(basename "$target").out" &
    pids+=($!)
    names+=("$(basename "$target")")
    running=$((running + 1))
    if [ "$running" -ge "${FUZZ_JOBS:-2}" ]; then
      wait -n
      running=$((running - 1))
    fi
  done
  [ ${#names[@]} -gt 0 ] || { echo "no fuzz targets in build/fuzz/fuzz"; tally 0 1 0; return 1; }
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then tally 1 0 0; else tally 0 1 0; fi
    cat "$logs/fuzz-${names[$i]}.out"
  done
}

# --- the phases: phase NAME "AFTER..." "NEEDS..." COMMAND...
# starts COMMAND once the phases AFTER and NEEDS have ended; when one of NEEDS failed it does not
# run at all (its failure is counted once, where it happened).
phases=()
phase() {
  local name=$1 after=$2 needs=$3
  shift 3
  [ $serial = 1 ] && [ ${#phases[@]} -gt 0 ] && after="$after ${phases[-1]}"
  phases+=("$name")
  (
    PHASE=$name
    touch "$logs/$name.counts"
    for dep in $after $needs; do
      while [ ! -e "$logs/$dep.status" ]; do sleep 1; done
    done
    for dep in $needs; do
      if [ "$(cat "$logs/$dep.status")" != 0 ]; then
        echo "not run: $dep failed" >"$logs/$name.log"
        echo 0 >"$logs/$name.time"
        echo 1 >"$logs/$name.status"
        exit
      fi
    done
    start=$SECONDS
    "$@" >"$logs/$name.log" 2>&1
    status=$?
    echo $((SECONDS - start)) >"$logs/$name.time"
    echo $status >"$logs/$name.status"
  ) &
}

# Every program the scripts and tests run comes from a package setup.sh installs, so the next
# machine without the one this machine has by chance does not stop half-way.
phase packages "" "" check bash scripts/check-packages.sh
# The builds, one at a time. The plain build's programs before the web build: the maker's page
# carries intro and intro.exe.
phase windows-build "" "" build windows
phase default-build windows-build "" build default
phase web-build default-build "" build web
phase asan-build web-build "" build asan
phase tsan-build asan-build "" build tsan
phase fuzz-build tsan-build "" build fuzz
# The plain suite runs the Windows programs under Wine and the web pages in Chromium.
phase default-suite "windows-build web-build" default-build suite default
# The quality gate: formatting and clang-tidy over the plain build's compile commands.
# It reads the Windows, web and fuzz builds' compile commands too (configured by their builds).
phase lint "windows-build web-build fuzz-build" default-build check bash scripts/lint.sh build/default
# The sanitizer suites beside the plain one (the end-to-end tests' deadlines grow with the
# machine's load, measured as they start).
phase asan-suite "" asan-build suite asan
phase tsan-suite "$tsan_after" tsan-build tsan_suite
phase fuzz "" fuzz-build fuzz_all

# Each phase's log, whole, as the phase ends.
shown=()
while [ ${#shown[@]} -lt ${#phases[@]} ]; do
  for name in "${phases[@]}"; do
    [[ " ${shown[*]} " == *" $name "* ]] && continue
    [ -e "$logs/$name.status" ] || continue
    echo "=== $name ($(cat "$logs/$name.time") s)"
    cat "$logs/$name.log"
    [ "$(cat "$logs/$name.status")" = 0 ] || echo "=== $name: FAILED"
    shown+=("$name")
  done
  [ ${#shown[@]} -lt ${#phases[@]} ] && sleep 1
done
wait

passed=0
failed=0
skipped=0
while read -r p f s; do
  passed=$((passed + p))
  failed=$((failed + f))
  skipped=$((skipped + s))
done < <(cat "$logs"/*.counts)

for name in "${phases[@]}"; do
  printf 'time: %-14s %5d s\n' "$name" "$(cat "$logs/$name.time")"
done
printf 'time: %-14s %5d s\n' total $((SECONDS - run_start))
# On CI a skip means the machine lacks what the test needs: the run fails, saying which.
if [ "${CI:-}" = true ] && [ "$skipped" -gt 0 ]; then
  echo "CI=true: $skipped tests did not run:"
  for out in "$logs"/*.ctest; do ctest_skipped "$out"; done
  failed=$((failed + 1))
fi
echo "summary: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
