#!/usr/bin/env bash
# test_counts_test.sh -- a test that did not run is never counted as passed: scripts/test-counts.sh
# counts ctest's skipped tests apart from its passed ones, and every way a test reports that it
# cannot run (e2e_lib.sh's e2e_skip, run_under_node.sh, the browser tests' skip) skips on a
# developer's machine and fails under CI=true.
# Usage: bash test_counts_test.sh
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/test-counts.sh"
source "$root/tests/e2e/e2e_lib.sh"
e2e_init test_counts
work=$E2E_WORK

# ctest's output as it prints it; the case's name, then the counts expected ("none" when ctest
# printed no summary line), then the output.
check_counts() {
  local name=$1 expected=$2 got
  cat >"$work/ctest.out"
  got=$(ctest_counts "$work/ctest.out") || got=none
  [ "$got" = "$expected" ] || e2e_fail "$name: counted '$got', expected '$expected'"
}
check_counts "all passed" "3 0 0" <<'EOF_OUT'
100% tests passed, 0 tests failed out of 3

Total Test time (real) =   1.93 sec
EOF_OUT
check_counts "skipped ones are not passed" "2 0 3" <<'EOF_OUT'
100% tests passed, 0 tests failed out of 5

Label Time Summary:
e2e         =   1.76 sec*proc (1 test)

Total Test time (real) =   1.93 sec

The following tests did not run:
	259 - palette_reduction_windows (Skipped)
	260 - palette_reduction_web (Skipped)
	261 - soft_spans_web (Skipped)
EOF_OUT
check_counts "skipped, disabled and failed" "3 2 2" <<'EOF_OUT'
71% tests passed, 2 tests failed out of 7

Total Test time (real) =   9.00 sec

The following tests did not run:
	  4 - e2e_windows_wine (Skipped)
	 12 - web_page (Disabled)

The following tests FAILED:
	  5 - e2e_intro_xvfb (Failed)
	  6 - maker_page (Not Run)
Errors while running CTest
EOF_OUT
check_counts "a test named like the list is not one" "1 0 0" <<'EOF_OUT'
  1/1 Test #1: note_Skipped .....   Passed    0.01 sec
100% tests passed, 0 tests failed out of 1

Total Test time (real) =   0.01 sec
EOF_OUT
check_counts "no summary line" none <<'EOF_OUT'
CMake Error: the build folder holds no CTestTestfile.cmake
No tests were found!!!
EOF_OUT

# Each way of skipping: the command, then its status on a developer's machine and under CI=true.
# A PATH of bash and dirname only: no node.
mkdir -p "$work/bin"
ln -s "$(command -v bash)" "$work/bin/bash"
ln -s "$(command -v dirname)" "$work/bin/dirname"
check_skip() {
  local name=$1 plain=$2 ci=$3 status
  shift 3
  env -u CI "$@" >"$work/out" 2>&1
  status=$?
  [ "$status" = "$plain" ] || e2e_fail "$name: status $status without CI, expected $plain: $(cat "$work/out")"
  CI=true "$@" >"$work/out" 2>&1
  status=$?
  [ "$status" = "$ci" ] || e2e_fail "$name: status $status under CI=true, expected $ci: $(cat "$work/out")"
  grep -q "CI=true" "$work/out" || e2e_fail "$name: under CI=true the reason does not say why it fails"
}
check_skip "e2e_skip" 77 1 bash -c "source '$root/tests/e2e/e2e_lib.sh'; e2e_skip 'no tool'"
check_skip "e2e_require" 77 1 bash -c "source '$root/tests/e2e/e2e_lib.sh'; e2e_require no-such-tool-here"
check_skip "node program missing" 77 1 bash "$root/tests/wasm/run_under_node.sh" "$work/missing.js"
check_skip "no node" 77 1 env PATH="$work/bin" bash "$root/tests/wasm/run_under_node.sh" "$root/tests/web/skip.mjs"
check_skip "palette reduction without the build" 77 1 bash "$root/tests/e2e/e2e_palette_reduction.sh" web "$work"
check_skip "text kit without introtool" 77 1 bash "$root/tests/e2e/e2e_text_kit.sh" "$work"
if command -v node >/dev/null; then
  check_skip "browser test without the page" 77 1 node "$root/tests/web/web_page_test.mjs" "$work/none.html" x "$work/w"
  check_skip "maker page without the page" 77 1 node "$root/tests/web/maker_page_test.mjs" "$work/none.html" x "$work/w"
else
  e2e_fail "node is not installed"
fi

e2e_finish
