#!/usr/bin/env bash
# check-packages.sh -- every program the project's scripts and tests run comes from a package
# that scripts/setup.sh installs: one named in its lists, one those pull in (Depends and
# PreDepends, as apt-cache depends --recurse lists them), or one of a minimal Debian 12 root
# (Essential or Priority: required, and apt). A program from anywhere else works on a machine
# that has it by chance, as CI's does, and fails on a fresh one after setup.sh; each such program
# is one line naming its callers and the package it comes from here.
#   bash scripts/check-packages.sh [-v]     (-v: every program with its package; a few seconds)
#
# The programs are read from the tracked files, without running anything:
#   shell scripts (*.sh, .ci/run)  the words in command position (scripts/shell-commands.awk),
#                                  through env, timeout, nice, command -v and the wrappers below
#   #! lines                       the interpreter
#   Python                         subprocess.*("NAME" ...) and shutil.which("NAME")
#   Node (*.mjs)                   execFile*/spawn*("NAME"), the code of exec*/bash -c, and
#                                  '/usr/bin/NAME' paths (the browser)
#   CMake                          find_program, COMMAND, the compilers a toolchain sets; the
#                                  presets' generator, compilers and toolchain files
# Each is looked up on PATH and its file (and every link on the way to the real one, alternatives
# included) in dpkg's lists. A program setup.sh installs only when `command -v` misses it (node,
# npm) is fine wherever it comes from. What the scripts run from variables or eval strings is
# not followed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

verbose=0
[ "${1:-}" = -v ] && verbose=1

# Programs the project runs when they are there and does without otherwise, with the reason.
declare -A optional=(
  [gnuplot]="bench/perf_report.py draws its chart only with it, and says so when it is missing"
  [perf]="bench/before_after.sh measures the start-up's task-clock only when perf is there"
  [dot]="scripts/dependency-graph.sh redraws the committed docs/dependencies.png and says it needs graphviz"
  [ccache]="run-tests.sh and bench/web_before_after.sh build through ccache only when it is there"
)
# The scripts' own functions that run a command given as arguments: how many arguments come
# before the command (* = every argument is a program the script looks for).
wrappers="e2e_background=0 e2e_x=0 e2e_wait_for=1 wait_for=1 e2e_calibrate=2 repeat_runs=1 e2e_require=*"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list_files() { git ls-files -- "$@"; }
else
  list_files() {
    local pattern args=()
    for pattern in "$@"; do args+=(-o -path "./$pattern"); done
    find . \( -path ./build -o -path '*/node_modules' \) -prune -o \( -false "${args[@]}" \) -type f -print |
      sed 's|^\./||'
  }
fi
mapfile -t shell_files < <(list_files '*.sh' .ci/run)
mapfile -t python_files < <(list_files '*.py')
mapfile -t node_files < <(list_files '*.mjs')
mapfile -t cmake_files < <(list_files '*CMakeLists.txt' '*.cmake')

# --- What the files run: "FILE<TAB>PROGRAM" lines in $work/calls.
# shell_lexer LABEL FILE...: LABEL names standard input ("-").
shell_lexer() {
  local label=$1
  shift
  awk -v builtins="$(compgen -b -k | tr '\n' ' ')" -v wrappers="$wrappers" -v as="$label" \
    -f scripts/shell-commands.awk "$@"
}
{
  shell_lexer "" "${shell_files[@]}"
  awk 'FNR == 1 && /^#!/ {
         n = split($0, w, " ")
         prog = w[1]; sub(/^#! */, "", prog)
         if (prog ~ /\/env$/ && n >= 2) prog = w[2]
         print FILENAME "\t" prog
       }' "${shell_files[@]}" "${python_files[@]}"
  for f in "${python_files[@]}"; do
    grep -oE '(subprocess\.[a-z_]+\(\[?|shutil\.which\() *["'\''][A-Za-z0-9_.+-]+' "$f" |
      sed -E "s/.*[\"']//; s|^|$f\t|"
  done
  for f in "${node_files[@]}"; do
    grep -oE '(execFileSync|execFile|spawnSync|spawn)\( *['\''"][A-Za-z0-9_.+/-]+' "$f" | sed -E "s/.*['\"]//; s|^|$f\t|"
    grep -oE '['\''"`]/(usr/)?s?bin/[A-Za-z0-9_.+-]+['\''"`]' "$f" | tr -d "'\"\`" | sed "s|^|$f\t|"
    # Shell code handed to a shell: exec/execSync strings and bash -c / sh -c arguments.
    grep -oE "(execSync|exec)\( *[\`'\"][^\`'\"]*|'-c', *\`[^\`]*\`" "$f" |
      sed -E "s/^(execSync|exec)\( *[\`'\"]//; s/^'-c', *\`//; s/\`$//" | shell_lexer "$f" -
  done
  for f in "${cmake_files[@]}"; do
    awk -v file="$f" '
      function expand(s,    name) {
        while (match(s, /\$\{[A-Za-z0-9_]+\}/)) {
          name = substr(s, RSTART + 2, RLENGTH - 3)
          if (!(name in vars)) return ""
          s = substr(s, 1, RSTART - 1) vars[name] substr(s, RSTART + RLENGTH)
        }
        return s ~ /^[A-Za-z0-9_.+\/-]+$/ ? s : ""
      }
      function out(s) { s = expand(s); if (s != "") print file "\t" s }
      {
        line = $0
        sub(/#.*/, "", line)
        if (match(line, /set\([A-Za-z0-9_]+ +[^ )]+\)/)) {
          split(substr(line, RSTART + 4, RLENGTH - 5), kv, " +")
          vars[kv[1]] = kv[2]
          if (kv[1] ~ /^CMAKE_(C|CXX|RC)_COMPILER$/) out(kv[2])
        }
        if (match(line, /find_program\( *[A-Za-z0-9_]+ +(NAMES +)?[^ )]+/)) {
          n = split(substr(line, RSTART, RLENGTH), w, " +")
          out(w[n])
        }
        if (match(line, /COMMAND +[^ )$"]+/)) {
          n = split(substr(line, RSTART, RLENGTH), w, " +")
          out(w[2])
        }
      }' "$f"
  done
  if [ -f CMakePresets.json ]; then
    grep -oE '"(generator|CMAKE_C_COMPILER|CMAKE_CXX_COMPILER|toolchainFile)": *"[^"$]+"' CMakePresets.json |
      sed -E 's/.*: *"//; s/"$//; s/^Ninja$/ninja/; s/^Unix Makefiles$/make/; s|^|CMakePresets.json\t|'
  fi
} | sort -u >"$work/calls"
# The project's own programs (CMake's add_executable), which a test runs by its target's name.
own=$(grep -ohE 'add_executable\( *[A-Za-z0-9_.+-]+' "${cmake_files[@]}" | sed -E 's/.*\( *//' | sort -u)
if [ -n "$own" ]; then
  awk -F '\t' 'NR == FNR { own[$1] = 1; next } !($2 in own)' <(echo "$own") "$work/calls" >"$work/calls.theirs"
  mv "$work/calls.theirs" "$work/calls"
fi

# --- The packages scripts/setup.sh installs: its *_packages lists, and the packages of its
# `command -v PROGRAM || missing+=(PACKAGE)` lines, whose programs may come from elsewhere.
mapfile -t listed < <(awk '
  /^[a-z_]+_packages=\(/ { inlist = 1; sub(/^[^(]*\(/, "") }
  inlist { sub(/#.*/, ""); if (sub(/\).*/, "")) last = 1; for (k = 1; k <= NF; k++) if ($k != "") print $k; if (last) inlist = last = 0 }
  /command -v [A-Za-z0-9_.+-]+ .*missing\+=\(/ { m = $0; sub(/.*missing\+=\(/, "", m); sub(/\).*/, "", m); print m }
' scripts/setup.sh | sort -u)
declare -A fallback=()
while read -r program; do fallback[$program]=1; done < <(
  sed -nE 's/.*command -v ([A-Za-z0-9_.+-]+) .*missing\+=\(.*/\1/p' scripts/setup.sh)

# --- The packages a fresh machine has after setup.sh: the minimal root, the lists, and
# everything those depend on.
declare -A allowed=()
mapfile -t base < <(dpkg-query -W -f='${Package} ${Priority} ${Essential}\n' | awk '$2 == "required" || $3 == "yes" { print $1 }')
if ! apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
  --no-enhances apt "${base[@]}" "${listed[@]}" >"$work/depends" 2>"$work/apt.err"; then
  echo "check-packages: apt-cache depends failed: $(head -n 3 "$work/apt.err")"
  exit 1
fi
while read -r p; do allowed[$p]=1; done < <(grep -v '^ ' "$work/depends" | tr -d '<>' | sed 's/:.*//')

problems=0
for p in "${listed[@]}"; do
  if [ -z "${allowed[$p]:-}" ]; then
    echo "scripts/setup.sh names $p, which apt does not know"
    problems=$((problems + 1))
  fi
done

# --- Each program's files, from what PATH finds to what its links end at (alternatives
# included), and the packages that own them. A program found twice on PATH counts by its first
# copy that a package owns: a local stand-in in front of a packaged program does not hide it.
mapfile -t programs < <(cut -f2 "$work/calls" | sort -u)
# A path with its "." and ".." steps taken, in $normal (no process: thousands of them are slow).
normalize() {
  local part parts=()
  for part in ${1//\// }; do
    case $part in
      . | "") ;;
      ..) [ ${#parts[@]} -gt 0 ] && unset 'parts[-1]' ;;
      *) parts+=("$part") ;;
    esac
  done
  normal=""
  for part in "${parts[@]}"; do normal=$normal/$part; done
}
declare -A found=() chain=()
for program in "${programs[@]}"; do
  if [[ $program == /* ]]; then
    [ -e "$program" ] && found[$program]=$program
    continue
  fi
  for dir in ${PATH//:/ }; do
    [ -f "$dir/$program" ] && [ -x "$dir/$program" ] && [[ " ${found[$program]:-} " != *" $dir/$program "* ]] &&
      found[$program]="${found[$program]:-}${found[$program]:+ }$dir/$program"
  done
done
# Every link on each copy's way, a round of links at a time, then where it ends.
mapfile -t copies < <(printf '%s\n' ${found[*]} | sort -u)
for path in "${copies[@]}"; do chain[$path]=$path; done
declare -A last=()
for path in "${copies[@]}"; do last[$path]=$path; done
for _ in 1 2 3 4 5 6 7 8; do
  mapfile -t ends < <(printf '%s\n' "${last[@]}" | sort -u)
  [ ${#ends[@]} -gt 0 ] || break
  declare -A target=()
  while IFS=$'\t' read -r link to; do
    [ -n "$to" ] || continue
    [[ $to == /* ]] || to=${link%/*}/$to
    normalize "$to"
    target[$link]=$normal
  done < <(find "${ends[@]}" -maxdepth 0 -printf '%p\t%l\n' 2>/dev/null)
  for path in "${!last[@]}"; do
    if [ -n "${target[${last[$path]}]:-}" ]; then
      last[$path]=${target[${last[$path]}]}
      chain[$path]="${chain[$path]} ${last[$path]}"
    else
      unset 'last[$path]'
    fi
  done
  unset target
done
if [ ${#copies[@]} -gt 0 ]; then
  mapfile -t real < <(readlink -f "${copies[@]}")
  for i in "${!copies[@]}"; do chain[${copies[$i]}]="${chain[${copies[$i]}]} ${real[$i]}"; done
fi
# dpkg knows a file by one half of the merged /usr: ask for both.
declare -A owners=()
while read -r line; do
  [[ $line == diversion* ]] && continue
  owners[${line#*: }]=${line%%: *}
done < <(
  for path in ${chain[*]}; do
    echo "$path"
    case $path in
      /usr/bin/* | /usr/sbin/* | /usr/lib/*) echo "${path#/usr}" ;;
      /bin/* | /sbin/* | /lib/*) echo "/usr$path" ;;
    esac
  done | sort -u | xargs -d '\n' dpkg-query -S 2>/dev/null)

# The packages of the files on a copy's way (" "-separated, "a,b" where two own one file) in
# $packages, and the first of them that is not allowed in $bad.
judge() {
  local path owner p ok
  packages="" bad=""
  for path in ${chain[$1]}; do
    owner=${owners[$path]:-}
    case $path in
      /usr/bin/* | /usr/sbin/* | /usr/lib/*) owner=${owner:-${owners[${path#/usr}]:-}} ;;
      /bin/* | /sbin/* | /lib/*) owner=${owner:-${owners[/usr$path]:-}} ;;
    esac
    owner=${owner// /}
    [ -n "$owner" ] || continue
    [[ " $packages " == *" $owner "* ]] || packages="$packages $owner"
    ok=0
    for p in ${owner//,/ }; do [ -n "${allowed[${p%%:*}]:-}" ] && ok=1; done
    [ -z "$bad" ] && [ "$ok" -eq 0 ] && bad=$owner
  done
}

# --- The verdicts.
declare -A callers=()
while IFS=$'\t' read -r file program; do
  callers[$program]=${callers[$program]:+${callers[$program]}, }$file
done <"$work/calls"
for program in "${programs[@]}"; do
  who=${callers[$program]}
  verb=calls
  [[ $program == /* && $program != */bin/* ]] && verb=uses  # a file, as a toolchain file
  [[ $who == *,* ]] && verb=${verb%s}
  if [ -n "${optional[$program]:-}" ]; then
    [ "$verbose" -eq 1 ] && echo "  $program: optional: ${optional[$program]} ($who)"
    continue
  fi
  if [ -z "${found[$program]:-}" ]; then
    echo "$who $verb $program, which is not installed: no package of scripts/setup.sh provides it (or it has not run)"
    problems=$((problems + 1))
    continue
  fi
  # The first copy on PATH that a package owns decides.
  copy=""
  for path in ${found[$program]}; do
    judge "$path"
    [ -n "$packages" ] && { copy=$path; break; }
  done
  first=${found[$program]%% *}
  if [ -z "$copy" ] && [ -n "${fallback[$program]:-}" ]; then
    [ "$verbose" -eq 1 ] && echo "  $program: $first, from no package (setup.sh takes any $program) ($who)"
  elif [ -z "$copy" ]; then
    echo "$who $verb $program ($first), which comes from no Debian package"
    problems=$((problems + 1))
  elif [ -n "$bad" ]; then
    echo "$who $verb $program, which no package of scripts/setup.sh provides (it is in package ${bad//,/ or })"
    problems=$((problems + 1))
  elif [ "$verbose" -eq 1 ]; then
    echo "  $program:$packages ($who)"
  fi
done

if [ "$problems" -gt 0 ]; then
  echo "check-packages: $problems program(s) or package(s) missing from scripts/setup.sh"
  exit 1
fi
echo "check-packages: the ${#programs[@]} programs the scripts and tests run come from the packages of scripts/setup.sh"
