// song_text.cpp -- reading the song text: comments, words, numbers, names and parameters.
#include "tools/makesong/song_text.h"

#include <cstdlib>
#include <sstream>

namespace tools {
namespace makesong {

// Breaks the song text into numbered lines of words and gives the compiler checked ways to read
// them. SplitLines produces the lines; IntIn, Next, Lookup and Params then interpret their words
// and report bad input through Fail, whose exception carries the line number up to whoever started
// the compilation. Since Fail does not return, the code after a failed check can rely on good
// input.
[[noreturn]] void Fail(int line, const std::string& message) { throw CompileError{line, message}; }

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    // A comment starts at a '#' that begins a word, so sharps such as "G#2" stay notes.
    for (size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] == '#' && (k == 0 || raw[k - 1] == ' ' || raw[k - 1] == '\t')) {
        raw.resize(k);
        break;
      }
    }
    std::string spaced;
    for (char c : raw) {
      if (c == '|') {
        spaced += " | ";
      } else {
        spaced += c;
      }
    }
    Line line{number, {}};
    std::istringstream words(spaced);
    for (std::string word; words >> word;) line.tokens.push_back(word);
    // Dropping empty lines lets callers read tokens[0] unchecked; the count still includes them,
    // so messages match the text.
    if (!line.tokens.empty()) lines.push_back(line);
  }
  return lines;
}

bool ParseInt(const std::string& text, long* value) {
  // strtol would stop at the end of an empty text and let it pass as 0, so it is refused first.
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

long IntIn(const Line& line, const std::string& text, long low, long high, const char* what) {
  long v = 0;
  if (!ParseInt(text, &v) || v < low || v > high) {
    Fail(line.number, std::string(what) + " must be a number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not '" + text + "'");
  }
  return v;
}

const std::string& Next(const Line& line, size_t* i, const char* what) {
  if (*i + 1 >= line.tokens.size()) Fail(line.number, std::string("missing ") + what);
  // Leaves *i on the returned token, so a caller's loop resumes after it.
  return line.tokens[++*i];
}

int Lookup(const std::map<std::string, int>& names, const Line& line, const std::string& token, int high,
           const char* what) {
  auto it = names.find(token);
  // Names come first, so a block named "7" wins over the number 7.
  if (it != names.end()) return it->second;
  long v = 0;
  if (ParseInt(token, &v) && v >= 0 && v <= high) return static_cast<int>(v);
  Fail(line.number, std::string("unknown ") + what + " '" + token + "'");
}

Params::Params(const Line& line, size_t first) : line_(line) {
  for (size_t i = first; i < line.tokens.size(); ++i) {
    const std::string& t = line.tokens[i];
    const size_t eq = t.find('=');
    if (eq == std::string::npos || eq == 0) Fail(line.number, "expected key=value, not '" + t + "'");
    // A repeated key keeps its last value.
    values_[t.substr(0, eq)] = t.substr(eq + 1);
  }
}

double Params::Number(const std::string& key, double fallback) {
  used_.insert(key);
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  char* end = nullptr;
  const double v = std::strtod(it->second.c_str(), &end);
  // The fallback serves only an absent key; "key=" with nothing after it fails.
  if (it->second.empty() || *end != '\0') Fail(line_.number, key + " must be a number");
  return v;
}

std::string Params::Text(const std::string& key, const std::string& fallback) {
  used_.insert(key);
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void Params::RejectUnused() const {
  // Call this after the last read, since a key not yet asked for counts as unknown.
  for (const auto& kv : values_) {
    if (!used_.count(kv.first)) Fail(line_.number, "unknown parameter '" + kv.first + "'");
  }
}

}  // namespace makesong
}  // namespace tools
