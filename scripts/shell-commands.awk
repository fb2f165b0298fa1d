# shell-commands.awk -- the programs shell scripts run: one "FILE<TAB>NAME" line for each word
# in command position that is not a builtin, a keyword or a function of the script (or of a
# script it sources). Used by check-packages.sh.
#   awk -v builtins="LIST" -v wrappers="NAME=SKIP ..." [-v as=LABEL] -f shell-commands.awk FILE...
# builtins: the shell's builtins and keywords, space-separated (compgen -b -k).
# wrappers: the scripts' own functions that run their arguments as a command: NAME=N skips N
#   arguments before it, NAME=* takes every argument as a program the script looks for.
# as: the label printed for standard input ("-").
#
# A lexer, not a parser: quotes, $(...), `...`, <(...), ${...}, $((...)), arrays, [[ ]], case
# patterns, here-documents, redirections, and the prefixes env, timeout, nice, exec, sudo and
# command -v are understood; eval strings and the names in variables are not followed.
# Plain awk (the minimal root's mawk runs it).

BEGIN {
  split(builtins, list, " ")
  for (k in list) builtin[list[k]] = 1
  split(wrappers, list, " ")
  for (k in list) {
    split(list[k], pair, "=")
    wrap[pair[1]] = pair[2]
  }
  split("if then else elif do while until ! time { }", list, " ")
  for (k in list) prefix[list[k]] = 1
  split("for case select in done fi [[ ]] (( coproc", list, " ")
  for (k in list) stop[list[k]] = 1
  # Prefixes that run the rest of the line, with their options that take an argument.
  passthru["exec"] = "-a"
  passthru["nohup"] = ""
  passthru["sudo"] = "-u -g -h -p -C -D -r -t -U"
  passthru["xargs"] = "-a -d -E -I -L -n -P -s"
  passthru["stdbuf"] = ""
  nfiles = 0
}

FNR == 1 && NR > 1 { scan(file, text) }
FNR == 1 { file = (FILENAME == "-" || FILENAME == "") && as != "" ? as : FILENAME; text = "" }
{ text = text $0 "\n" }
END {
  if (NR > 0) scan(file, text)
  report()
}

function ch(at) { return substr(S, at, 1) }

# --- Frames: "code" (the top, $(...), `...`, (...), <(...)), "dq" (a double-quoted string),
# "ign" (arithmetic and array lists, whose words are no commands but may hold a $(...)).
function push(kind, closer, depth) {
  D++
  fk[D] = kind; fclose[D] = closer; fdepth[D] = depth
  nw[D] = 0; cur[D] = ""; inw[D] = 0; redir[D] = 0; dbr[D] = 0; cased[D] = 0; inpat[D] = 0
}
function pop() { if (D > 0) D-- }

# The frame whose word a character belongs to, or -1 for none.
function wordframe() {
  if (fk[D] == "code") return D
  if (fk[D] == "dq" && D > 0 && fk[D - 1] == "code") return D - 1
  return -1
}
function addc(x,    f) {
  f = wordframe()
  if (f < 0) return
  cur[f] = cur[f] x
  inw[f] = 1
}
# An expansion: the word is no longer a plain name.
function markdyn() { addc("$") }

function scan(name, s,    n) {
  FILE = name
  if (!(FILE in seenfile)) { seenfile[FILE] = 1; files[++nfiles] = FILE }
  S = s; N = length(s); I = 1; D = -1; heredoc = ""
  push("code", "", 0)
  while (I <= N) {
    if (fk[D] == "dq") dq_char()
    else if (fk[D] == "ign") ign_char()
    else code_char()
  }
  while (D > 0) pop()
  endcmd()
}

function dollar(    c2, j, depth) {
  c2 = ch(I + 1)
  if (c2 == "(") {
    markdyn()
    if (ch(I + 2) == "(") { push("ign", "", 2); I += 3 }
    else { push("code", ")", 0); I += 2 }
    return
  }
  if (c2 == "{") {
    markdyn()
    depth = 1
    for (j = I + 2; j <= N && depth > 0; j++) {
      if (ch(j) == "\\") j++
      else if (ch(j) == "{") depth++
      else if (ch(j) == "}") depth--
    }
    I = j
    return
  }
  if (c2 == "'") {
    markdyn()
    for (j = I + 2; j <= N && ch(j) != "'"; j++) if (ch(j) == "\\") j++
    I = j + 1
    return
  }
  if (c2 ~ /[A-Za-z_]/) {
    markdyn()
    for (j = I + 1; j <= N && ch(j) ~ /[A-Za-z0-9_]/; j++) {}
    I = j
    return
  }
  if (c2 ~ /[0-9@*#?$!-]/) { markdyn(); I += 2; return }
  addc("$")
  I++
}

function dq_char(    c, c2) {
  c = ch(I)
  if (c == "\"") { pop(); I++; return }
  if (c == "\\") {
    c2 = ch(I + 1)
    if (c2 == "$" || c2 == "`" || c2 == "\"" || c2 == "\\" || c2 == "\n") {
      if (c2 != "\n") addc(c2)
      I += 2
    } else { addc(c); I++ }
    return
  }
  if (c == "$") { dollar(); return }
  if (c == "`") { markdyn(); push("code", "`", 0); I++; return }
  addc(c)
  I++
}

function ign_char(    c, j) {
  c = ch(I)
  if (c == "(") { fdepth[D]++; I++; return }
  if (c == ")") { fdepth[D]--; I++; if (fdepth[D] == 0) pop(); return }
  if (c == "$") { dollar(); return }
  if (c == "\"") { push("dq", "", 0); I++; return }
  if (c == "'") { for (j = I + 1; j <= N && ch(j) != "'"; j++) {} I = j + 1; return }
  if (c == "\\") { I += 2; return }
  if (c == "#" && (I == 1 || ch(I - 1) ~ /[ \t\n]/)) { while (I <= N && ch(I) != "\n") I++; return }
  I++
}

function code_char(    c, c2, j) {
  c = ch(I)
  c2 = ch(I + 1)
  if (c == " " || c == "\t") { endword(); I++; return }
  if (c == "\n") { endcmd(); I++; if (heredoc != "") skip_heredoc(); return }
  if (inpat[D] && (c == ")" || c == "|" || c == "(")) {
    endword()
    if (c == ")") { inpat[D] = 0; nw[D] = 0 }
    I++
    return
  }
  if (c == "#" && !inw[D]) { while (I <= N && ch(I) != "\n") I++; return }
  if (c == "\\") { if (c2 != "\n") addc(c2); I += 2; return }
  if (c == "'") {
    for (j = I + 1; j <= N && ch(j) != "'"; j++) {}
    addc(substr(S, I + 1, j - I - 1))
    inw[D] = 1
    I = j + 1
    return
  }
  if (c == "\"") { inw[D] = 1; push("dq", "", 0); I++; return }
  if (c == "`") {
    if (fclose[D] == "`") { endcmd(); pop(); I++; return }
    markdyn(); push("code", "`", 0); I++
    return
  }
  if (c == "$") { dollar(); return }
  if (dbr[D] && (c == "&" || c == "|" || c == "<" || c == ">" || c == "(" || c == ")")) { addc(c); I++; return }
  if (c == ";") {
    endcmd()
    I++
    if (ch(I) == ";" || ch(I) == "&") {
      I++
      if (ch(I) == "&") I++
      if (cased[D] > 0) inpat[D] = 1
    }
    return
  }
  if (c == "&" && c2 == ">") { endword(); I += 2; if (ch(I) == ">") I++; redir[D] = 1; return }
  if (c == "&" || c == "|") { endcmd(); I++; if (ch(I) == c || ch(I) == "&") I++; return }
  if (c == "<" || c == ">") { redirection(c, c2); return }
  if (c == "(") { paren_open(); return }
  if (c == ")") {
    endword()
    if (fclose[D] == ")") { endcmd(); pop() }
    else nw[D] = 0  # the end of a case pattern we did not see begin
    I++
    return
  }
  addc(c)
  I++
}

function paren_open(    j) {
  # NAME=( ... ): an array's elements.
  if (inw[D] && cur[D] ~ /=$/) { push("ign", "", 1); I++; return }
  if (ch(I + 1) == "(") { endword(); push("ign", "", 2); I += 2; return }  # (( ... ))
  endword()
  for (j = I + 1; j <= N && ch(j) ~ /[ \t]/; j++) {}
  if (nw[D] == 1 && ch(j) == ")") {  # NAME() { ... }
    fn[FILE, W[D, 1]] = 1
    nw[D] = 0
    I = j + 1
    return
  }
  push("code", ")", 0)
  I++
}

function redirection(c, c2,    j, delim) {
  if (inw[D] && cur[D] ~ /^[0-9]+$/) { cur[D] = ""; inw[D] = 0 }  # a file descriptor
  else endword()
  if (c2 == "(") { markdyn(); push("code", ")", 0); I += 2; return }  # <(...) and >(...)
  if (c == "<" && c2 == "<" && ch(I + 2) != "<") {
    I += 2
    heredoc_strip = 0
    if (ch(I) == "-") { heredoc_strip = 1; I++ }
    while (ch(I) == " " || ch(I) == "\t") I++
    for (j = I; j <= N && ch(j) !~ /[ \t\n;&|<>()]/; j++) {}
    delim = substr(S, I, j - I)
    gsub(/["'\\]/, "", delim)
    heredoc = delim
    I = j
    return
  }
  I++
  while (ch(I) == "<" || ch(I) == ">" || ch(I) == "&" || ch(I) == "|") I++
  redir[D] = 1
}

# The body of a here-document, up to its delimiter line: text, not commands.
function skip_heredoc(    j, line) {
  while (I <= N) {
    for (j = I; j <= N && ch(j) != "\n"; j++) {}
    line = substr(S, I, j - I)
    if (heredoc_strip) sub(/^\t+/, "", line)
    I = j + 1
    if (line == heredoc) break
  }
  heredoc = ""
}

function endword(    w) {
  if (!inw[D]) return
  w = cur[D]
  cur[D] = ""
  inw[D] = 0
  if (redir[D]) { redir[D] = 0; return }
  if (inpat[D]) {
    if (w == "esac") { cased[D]--; inpat[D] = 0 }
    return
  }
  W[D, ++nw[D]] = w
  if (w == "[[") dbr[D] = 1
  else if (w == "]]") dbr[D] = 0
  else if (w == "in" && W[D, 1] == "case") { cased[D]++; inpat[D] = 1; nw[D] = 0 }
}

function endcmd() {
  endword()
  if (nw[D] > 0) analyze(D)
  nw[D] = 0
  redir[D] = 0
  dbr[D] = 0
}

function emit(w) { cmds[FILE, ++ncmds[FILE]] = w }

function analyze(d,    i, n, w, src) {
  n = nw[d]
  i = 1
  while (i <= n) {
    w = W[d, i]
    if (w ~ /^[A-Za-z_][A-Za-z0-9_]*(\[[^]]*\])?\+?=/) { i++; continue }  # an assignment
    if (w in prefix) { i++; continue }
    if (w == "esac") { if (cased[d] > 0) cased[d]--; i++; continue }
    if (w in stop) return
    if (w == "function") { if (i < n) fn[FILE, W[d, i + 1]] = 1; i += 2; continue }
    if (w == "." || w == "source") {
      if (i < n) {
        src = W[d, i + 1]
        sub(/.*\//, "", src)
        sources[FILE, ++nsources[FILE]] = src
      }
      return
    }
    emit(w)
    if (w == "env") {
      for (i++; i <= n && (W[d, i] ~ /^-/ || W[d, i] ~ /^[A-Za-z_][A-Za-z0-9_]*=/); i++)
        if (W[d, i] ~ /^(-u|-C|-S|--unset|--chdir)$/) i++
      continue
    }
    if (w == "timeout") {
      for (i++; i <= n && W[d, i] ~ /^-/; i++) if (W[d, i] ~ /^(-s|-k|--signal|--kill-after)$/) i++
      i++  # the duration
      continue
    }
    if (w == "nice") {
      for (i++; i <= n && W[d, i] ~ /^-/; i++) if (W[d, i] == "-n") i++
      continue
    }
    if (w in passthru) {
      for (i++; i <= n && W[d, i] ~ /^-/; i++) if (index(" " passthru[w] " ", " " W[d, i] " ")) i++
      continue
    }
    if (w == "command" && W[d, i + 1] !~ /^-[vV]$/) { for (i++; i <= n && W[d, i] ~ /^-/; i++) {} continue }
    # command -v, type, which and the scripts' own probes: every argument is a program.
    if (w == "command" || w == "type" || w == "which" || (w in wrap && wrap[w] == "*")) {
      for (i++; i <= n && W[d, i] ~ /^-/; i++) {}
      for (; i <= n; i++) emit(W[d, i])
      return
    }
    if (w in wrap) { i += 1 + wrap[w]; continue }
    return
  }
}

function defined(f, w,    k, g, b) {
  if ((f, w) in fn) return 1
  for (k = 1; k <= nsources[f]; k++)
    for (g = 1; g <= nfiles; g++) {
      b = files[g]
      sub(/.*\//, "", b)
      if (b == sources[f, k] && (files[g], w) in fn) return 1
    }
  return 0
}

function report(    g, f, k, w) {
  for (g = 1; g <= nfiles; g++) {
    f = files[g]
    for (k = 1; k <= ncmds[f]; k++) {
      w = cmds[f, k]
      if (w !~ /^[A-Za-z0-9_+][A-Za-z0-9_.+-]*$/ && w !~ /^\/[A-Za-z0-9_.+\/-]+$/) continue
      if (w in builtin || defined(f, w) || (f, w) in printed) continue
      printed[f, w] = 1
      print f "\t" w
    }
  }
}
