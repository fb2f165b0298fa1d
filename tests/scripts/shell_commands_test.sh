#!/usr/bin/env bash
# shell_commands_test.sh -- scripts/shell-commands.awk finds the programs a script runs and only
# those: one fixture of the shell's forms where a command hides or a word only looks like one.
# Usage: bash shell_commands_test.sh
set -u
lexer=$(cd "$(dirname "$0")/../.." && pwd)/scripts/shell-commands.awk
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sourced file's functions, which run their arguments (the wrappers below).
cat >"$work/lib.sh" <<'EOF'
from_lib() { "$@"; }
wait_then() { sleep "$1"; shift; "$@"; }
needs() { for tool in "$@"; do command -v "$tool"; done; }
EOF
# Each line that runs a program names it in a comment; no other word is a program.
cat >"$work/script.sh" <<'EOF'
#!/bin/bash
. "$(dirname "$0")/lib.sh"                                  # dirname
helper() { xxd -p "$1"; }                                   # xxd
function other { jq . ; }                                   # jq
a=$(curl -s "x" | python3 -c 'print(1)')                    # curl python3
b="text (at most) $(gzip -c <"$f") and `bzip2 x`"           # gzip bzip2
echo "note: sox missing; run: apt-get install sox \$(notreal)" '$(notreal)'
case $1 in
  show|all) packages=(one two $(seq 3)) ;;                  # seq
  -h | --help) sed -n 1p ;;                                 # sed
  *) exit 2 ;;
esac
for ((i = 0; i < 3; i++)); do wget x; done                  # wget
echo $(( $(date +%s) / 1000 ))                              # date
[[ -n $x && notacommand == either ]] && rsync a b           # rsync
exec 3< <(socat x y)                                        # socat
cat <<EOT                                                   # cat
not a command here
EOT
cat <<-'END'
	nor here
	END
x=1 y=2 strace -f ls 2>&1 | less                            # strace less
env -u A B=1 timeout -s KILL 5 nice -n 3 zstd x             # env timeout nice zstd
command -v lsof >/dev/null || echo "$x" >&2                 # lsof
needs xmllint unzip                                         # xmllint unzip
wait_then 10 from_lib xwininfo -root                        # xwininfo
sudo -u somebody ip a                                       # sudo ip
( cd x && make )                                            # make
if ! { svn up; }; then :; fi                                # svn
helper y; other; from_lib tar c .                           # tar
declare -A m=([a]="$(ps ax)")                               # ps
"$program" --option; $runner arguments
while read -r l; do :; done < <(lsblk)                      # lsblk
EOF

expected=$(sed -n 's/.*# \([a-z0-9 ]*\)$/\1/p' "$work/script.sh" | tr ' ' '\n' | sort)
found=$(awk -v builtins="$(compgen -b -k | tr '\n' ' ')" -v wrappers="from_lib=0 wait_then=1 needs=*" \
  -f "$lexer" "$work/script.sh" "$work/lib.sh" | sed -n "s|^$work/script.sh\t||p" | sort)
if [ "$found" != "$expected" ]; then
  echo "FAIL: the programs found differ from the expected ones (< expected, > found):"
  diff <(echo "$expected") <(echo "$found")
  exit 1
fi
echo "ok: $(echo "$found" | wc -l) programs found, and nothing else"
