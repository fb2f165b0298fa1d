#!/usr/bin/env bash
# Installs what is missing, checks that it is all the scripts and tests run, then builds and
# runs every test: the Windows cross build (run under Wine by the normal suite), the web page
# (opened in Chromium by the normal suite), the normal build with the quality gate (formatting,
# clang-tidy), the AddressSanitizer + UndefinedBehaviorSanitizer build, the ThreadSanitizer
# build, and a short run of every libFuzzer target. Ends with one summary line.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1

passed=0
failed=0
log=$(mktemp)

# Every program the scripts and tests run comes from a package setup.sh installs, so the next
# machine without the one this machine has by chance does not stop half-way.
echo "=== packages"
if bash scripts/check-packages.sh; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

# Runs one ctest suite and adds its counts to the totals. The CI builds treat warnings as errors.
run_suite() {
  local preset=$1
  echo "=== $preset: build"
  if ! { cmake --preset "$preset" -DINTRO_WERROR=ON >/dev/null && cmake --build --preset "$preset"; }; then
    echo "=== $preset: BUILD FAILED"
    failed=$((failed + 1))
    return
  fi
  echo "=== $preset: test"
  ctest --preset "$preset" 2>&1 | tee "$log"
  local line
  line=$(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" "$log" | tail -n 1)
  if [ -z "$line" ]; then
    failed=$((failed + 1))
    return
  fi
  local total bad
  bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

# The Windows programs, cross-built, so the default suite can run them under Wine.
echo "=== windows: build"
if ! { cmake --preset windows >/dev/null && cmake --build --preset windows; }; then
  echo "=== windows: BUILD FAILED"
  failed=$((failed + 1))
fi

# The plain build's programs before the web build: the maker's page carries intro and intro.exe.
echo "=== default: build"
if ! { cmake --preset default -DINTRO_WERROR=ON >/dev/null && cmake --build --preset default; }; then
  echo "=== default: BUILD FAILED"
  failed=$((failed + 1))
fi

# The web pages (the show's and the maker's), so the plain suite can open them in Chromium.
echo "=== web: build"
if ! { cmake --preset web >/dev/null && cmake --build --preset web &&
       (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >/dev/null); }; then
  echo "=== web: BUILD FAILED"
  failed=$((failed + 1))
fi

run_suite default

# The quality gate: formatting and clang-tidy over the plain build's compile commands.
echo "=== lint"
if cmake --preset fuzz >/dev/null && bash scripts/lint.sh build/default; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
run_suite asan
TSAN_OPTIONS="halt_on_error=1" run_suite tsan

echo "=== fuzz: build"
if cmake --preset fuzz >/dev/null && cmake --build --preset fuzz; then
  for target in build/fuzz/fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=fuzz/corpus/${name%_fuzz}
    mkdir -p "build/fuzz/corpus-$name"
    seeds=()
    [ -d "$corpus" ] && seeds=("$corpus")
    echo "=== fuzz: $name (${FUZZ_SECONDS:-30} s)"
    if "$target" -max_total_time="${FUZZ_SECONDS:-30}" -rss_limit_mb=2048 -print_final_stats=0 \
        "build/fuzz/corpus-$name" "${seeds[@]}" >"$log" 2>&1; then
      passed=$((passed + 1))
    else
      tail -n 40 "$log"
      failed=$((failed + 1))
    fi
  done
else
  echo "=== fuzz: BUILD FAILED"
  failed=$((failed + 1))
fi

rm -f "$log"
echo "summary: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
