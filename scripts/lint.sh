#!/usr/bin/env bash
# The quality gate: every source file formatted by .clang-format; clang-tidy's fault-finding
# checks (.clang-tidy) clean over our own units and headers in the plain, the Windows, the web and
# the fuzz builds' compile commands; ESLint's recommended rules clean over every script of ours.
#   scripts/lint.sh [BUILD_DIR]   (the plain build, build/default unless given)
# Needs the plain build, build/windows, build/web and build/fuzz configured (cmake --preset NAME
# writes their compile commands and generated headers) and ESLint installed in tests/web (npm ci
# there). Under CI=true whatever is missing fails the gate; a developer's run names what it skipped.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD
build=${1:-build/default}
failed=()
skipped=()

# Something the gate needs is not there: a failure in CI, a named skip elsewhere.
missing() {
  echo "lint: $1 missing; $2"
  if [ "${CI:-}" = true ]; then failed+=("$1"); else skipped+=("$1"); fi
}

# Vendored code stays as its authors wrote it.
mapfile -t sources < <(git ls-files '*.cpp' '*.h' ':!:third_party/libimagequant/' ':!:third_party/musl/')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "lint: some files are not formatted; run: clang-format -i \$(git ls-files '*.cpp' '*.h')"
  failed+=(clang-format)
fi

# Our own folders, from the checkout's root: diagnostics from headers of ours (seen by absolute
# path) count, those from third_party/ and from generated headers under build/ do not.
ours='app|core|gfx|scene|menu|music|data|platform|tools|testing|tests|bench|fuzz'
root_pattern=$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$root")
header_filter="^$root_pattern/($ours)/"

# The units of ours (tracked .cpp files in our folders) a build compiles, from the checkout's root.
units_of() {
  local file
  sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$1/compile_commands.json" |
    while IFS= read -r file; do echo "${file#"$root/"}"; done | sort -u |
    comm -12 - <(git ls-files '*.cpp' | grep -E "^($ours)/" | sort)
}

# clang-tidy over one build's compile commands: NAME, BUILD_DIR, then any arguments that make
# clang 14 see the target as that build's compiler does. Checks the units of ours that build
# compiles and the plain build does not (all of them for the plain build itself).
plain_units=()
tidy() {
  local name=$1 dir=$2
  shift 2
  if [ ! -f "$dir/compile_commands.json" ]; then
    missing "$dir/compile_commands.json" "configure it first (cmake --preset NAME)"
    return
  fi
  local units=() extra=()
  mapfile -t units < <(units_of "$dir" | comm -23 - <(printf '%s\n' "${plain_units[@]}" | sort))
  [ "$name" = plain ] && plain_units=("${units[@]}")
  if [ ${#units[@]} -eq 0 ]; then
    echo "lint: no units of ours in $dir/compile_commands.json"
    failed+=("clang-tidy $name")
    return
  fi
  for arg in "$@"; do extra+=(-extra-arg="$arg"); done
  # run-clang-tidy takes each file as a pattern on the absolute path: anchored, so it is that one.
  if ! run-clang-tidy -quiet -p "$dir" -j "$(nproc)" -header-filter="$header_filter" "${extra[@]}" \
      "${units[@]/#/^$root_pattern/}" >"$dir/clang-tidy.log" 2>&1; then
    sed 's/\x1b\[[0-9;]*m//g' "$dir/clang-tidy.log" | grep -E "(warning|error):" | sort -u | head -n 40
    echo "lint: clang-tidy found problems in the $name build (full log: $dir/clang-tidy.log)"
    failed+=("clang-tidy $name")
  fi
}

# The plain build: the show, the tools, the tests and the benchmarks.
tidy plain "$build"

# The Windows build's own units, as MinGW-w64's g++ sees them: its target, and its C++ and C
# headers (clang does not find the posix-threads variant's by itself). g++'s own include and
# include-fixed folders stay out: clang has its own intrinsics.
mingw=x86_64-w64-mingw32-g++-posix
if command -v "$mingw" >/dev/null; then
  mapfile -t mingw_includes < <(echo | "$mingw" -xc++ -E -v - 2>&1 |
    sed -n '/#include <...> search/,/End of search/s/^ //p' | grep -vE '/[0-9][^/]*/include(-fixed)?$')
  tidy windows build/windows --target=x86_64-w64-mingw32 "${mingw_includes[@]/#/-isystem}"
else
  missing "$mingw" "install MinGW-w64 (scripts/setup.sh)"
fi

# The web build's own units, as em++ sees them: em++ --cflags is what it adds to clang's line.
# em++ also turns -msse2 (the software device's SIMD spans) into the macros its SSE2 headers
# want, and clang for WebAssembly would not take it: the same, in a copy of the compile commands.
if ! command -v em++ >/dev/null; then
  missing em++ "install Emscripten (scripts/setup.sh)"
elif [ ! -f build/web/compile_commands.json ]; then
  tidy web build/web
else
  read -ra em_flags < <(em++ --cflags)
  mkdir -p build/web/lint
  sed 's/ -msse2 / -D__SSE__=1 -D__SSE2__=1 /g' build/web/compile_commands.json \
    >build/web/lint/compile_commands.json
  tidy web build/web/lint "${em_flags[@]}"
fi

# The fuzz targets (clang itself, as clang-tidy is).
tidy fuzz build/fuzz

# Every script of ours, with ESLint's recommended rules (tests/web/eslint.config.mjs).
eslint=tests/web/node_modules/.bin/eslint
mapfile -t scripts < <(git ls-files '*.js' '*.mjs' ':!:third_party/')
if [ ! -x "$eslint" ]; then
  missing ESLint "install it: (cd tests/web && npm ci)"
elif ! "$eslint" --no-warn-ignored -c tests/web/eslint.config.mjs "${scripts[@]}"; then
  echo "lint: ESLint found problems in our scripts"
  failed+=(ESLint)
fi

listed() {
  local text
  printf -v text '%s, ' "$@"
  echo "${text%, }"
}
if [ ${#failed[@]} -gt 0 ]; then
  echo "lint: FAILED: $(listed "${failed[@]}")"
  exit 1
fi
if [ ${#skipped[@]} -gt 0 ]; then
  echo "lint: clean, but SKIPPED: $(listed "${skipped[@]}")"
else
  echo "lint: clean"
fi
