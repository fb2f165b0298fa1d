# test-counts.sh -- what a ctest run's output says it ran (source it).
#   ctest_counts FILE   prints "PASSED FAILED SKIPPED" for the ctest output in FILE; status 1
#                       and nothing printed when FILE holds no summary line (ctest did not run)
# ctest's own summary, "N% tests passed, F tests failed out of T", counts a skipped test (one
# that ended with its SKIP_RETURN_CODE) in neither F nor apart: T - F would count it as passed.
# The skipped ones are those listed under "The following tests did not run:" as "(Skipped)",
# or "(Disabled)"; a test listed as "(Not Run)" or "(Failed)" is already among the failed.
ctest_counts() {
  local line total failed skipped
  line=$(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" "$1" | tail -n 1)
  [ -n "$line" ] || return 1
  failed=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
  skipped=$(ctest_skipped "$1" | wc -l)
  echo "$((total - failed - skipped)) $failed $skipped"
}

# The lines naming the skipped tests in a ctest output, as ctest prints them.
ctest_skipped() {
  sed -n '/^The following tests did not run:/,/^[^[:space:]]/p' "$1" |
    grep -E '^[[:space:]]+[0-9]+ - .* \((Skipped|Disabled)\)$'
}
