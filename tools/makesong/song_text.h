// song_text.h -- the song text as the compiler reads it: lines of tokens, numbers within their
// ranges, names or numbers, key=value parameters, and the error that stops it at a line.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tools {
namespace makesong {

// One line of the text without its comment, split into words ('|' is a word of its own).
struct Line {
  int number;
  std::vector<std::string> tokens;
};

// What stops the compilation: the line (0 for the song as a whole) and what is wrong there.
struct CompileError {
  int line;
  std::string message;
};

[[noreturn]] void Fail(int line, const std::string& message);

// The lines that hold any word, numbered from 1.
std::vector<Line> SplitLines(const std::string& text);

// A whole token as a decimal number.
bool ParseInt(const std::string& text, long* value);

// `text` as a number in low..high, or fails naming `what`.
long IntIn(const Line& line, const std::string& text, long low, long high, const char* what);

// Reads the token after position *i, or fails with what was expected.
const std::string& Next(const Line& line, size_t* i, const char* what);

// `token` as one of `names`, or as a number in 0..high, or fails naming `what`.
int Lookup(const std::map<std::string, int>& names, const Line& line, const std::string& token, int high,
           const char* what);

// The key=value words of a line from `first` on. Each key read is marked used; RejectUnused fails on
// the first key nobody read.
class Params {
 public:
  Params(const Line& line, size_t first);
  double Number(const std::string& key, double fallback);
  std::string Text(const std::string& key, const std::string& fallback);
  void RejectUnused() const;

 private:
  const Line& line_;
  std::map<std::string, std::string> values_;
  std::set<std::string> used_;
};

}  // namespace makesong
}  // namespace tools
