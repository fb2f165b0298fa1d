// start_entry.cpp -- what a start line may name, and its pack entry.
#include "data/start_entry.h"

#include <cctype>

namespace data {
namespace {

// Only `text` is lowered, so `prefix` must be given in lower case. A text shorter than the prefix
// does not match.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size() ||
        std::tolower(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i]))
      return false;
  }
  return true;
}

bool HasControl(const std::string& word) {
  // Read as unsigned, bytes from 0x80 up, such as those of UTF-8 letters, do not count as control
  // characters.
  for (unsigned char c : word) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// A word with control characters as a message shows it: each of them as \xNN, so the message
// stays one line.
std::string Shown(const std::string& word) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : word) {
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      // The high four bits, then the low four: a line feed, 0x0A, becomes \x0A.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// "x.bat", "x.CMD", and the names Windows reads as them ("x.bat." and "x.bat ": it drops
// trailing dots and spaces from a file name).
bool IsBatchFile(std::string name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".bat" || tail == ".cmd";
}

}  // namespace

bool IsWebAddress(const std::string& word) {
  return StartsWithNoCase(word, "http://") || StartsWithNoCase(word, "https://");
}

std::string StartTargetProblem(const std::string& word) {
  if (word.empty()) return "the start line names no program";
  if (HasControl(word)) return "control characters in '" + Shown(word) + "'";
  // This comes before the colon test below, which would otherwise refuse "http:" as well.
  if (IsWebAddress(word)) {
    if (word.find(' ') != std::string::npos) return "a space in the address (write it as %20)";
    return "";
  }
  const size_t colon = word.find(':');
  if (colon != std::string::npos) {
    if (colon == 1 && std::isalpha(static_cast<unsigned char>(word[0])))
      return "'" + word + "' names a drive: name a file in the program's own folder";
    return "'" + word.substr(0, colon + 1) +
           "' is not followed: the start line names a file in the program's own folder, or an http: or "
           "https: address";
  }
  if (word[0] == '/' || word[0] == '\\')
    return "'" + word + "' is an absolute path: name a file in the program's own folder";
  size_t start = 0;
  // Each pass takes the part up to the next slash of either kind. Only a whole part ".." is
  // refused, so "a..b" passes and "bin/../x" does not. An empty or "." part matters only at the
  // end: "./game" passes, "bin/" names a folder.
  for (;;) {
    size_t end = word.find_first_of("/\\", start);
    const std::string part = word.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return "'" + word + "' leaves the program's folder ('..')";
    if (end == std::string::npos) {
      if (part.empty() || part == ".") return "'" + word + "' names a folder, not a file";
      break;
    }
    start = end + 1;
  }
  if (IsBatchFile(word)) {
    return "'" + word +
           "' is a batch file: Windows runs it through cmd.exe, whose quoting cannot carry every "
           "argument safely (start a program instead)";
  }
  return "";
}

std::string StartArgumentProblem(const std::string& word) {
  if (HasControl(word)) return "control characters in the argument '" + Shown(word) + "'";
  return "";
}

std::string StartLineProblem(const std::vector<std::string>& words) {
  if (words.empty()) return "the start line names no program";
  std::string problem = StartTargetProblem(words[0]);
  if (!problem.empty()) return problem;
  if (IsWebAddress(words[0]) && words.size() > 1) return "an address takes no arguments";
  // Word 0 has been checked as the target above.
  for (size_t i = 1; i < words.size(); ++i) {
    problem = StartArgumentProblem(words[i]);
    if (!problem.empty()) return problem;
  }
  return "";
}

std::vector<uint8_t> WriteStartEntry(const std::vector<std::string>& words) {
  std::vector<uint8_t> out;
  for (const std::string& word : words) {
    out.insert(out.end(), word.begin(), word.end());
    // An empty word still leaves its NUL, so empty arguments survive the round trip. A NUL inside
    // a word would split it in two on reading; StartLineProblem refuses such words beforehand.
    out.push_back(0);
  }
  return out;
}

bool ReadStartEntry(core::ByteView entry, std::vector<std::string>* words, std::string* why) {
  words->clear();
  // The size is tested first because `entry.size - 1` would wrap at zero. The final NUL guarantees
  // that the loop below closes every word.
  if (entry.size == 0 || entry.size > kMaxStartBytes || entry.data[entry.size - 1] != 0) {
    *why = "the release pack's start entry is not a list of NUL-ended words";
    return false;
  }
  size_t start = 0;
  for (size_t i = 0; i < entry.size; ++i) {
    if (entry.data[i] != 0) continue;
    words->emplace_back(reinterpret_cast<const char*>(entry.data) + start, i - start);
    start = i + 1;
  }
  // A lone NUL gives one empty word, which is refused here as naming no program.
  const std::string problem = StartLineProblem(*words);
  if (!problem.empty()) {
    // After a failure the caller finds no words, not the refused ones.
    words->clear();
    *why = "the release pack's start entry is refused: " + problem;
    return false;
  }
  return true;
}

std::vector<std::string> HandedArguments(const std::vector<std::string>& words, const std::string& choices) {
  // With no words there is no program name to skip, and stepping past `begin()` would be invalid.
  std::vector<std::string> arguments(words.begin() + (words.empty() ? 0 : 1), words.end());
  arguments.push_back(choices);
  return arguments;
}

std::string AddressWithChoices(const std::string& address, const std::string& choices) {
  // Without a '#', `hash` is npos and `head` takes the whole address.
  const size_t hash = address.find('#');
  const std::string head = address.substr(0, hash);
  const std::string fragment = hash == std::string::npos ? "" : address.substr(hash);
  const char joint = head.find('?') == std::string::npos        ? '?'
                     : head.back() == '?' || head.back() == '&' ? '\0'
                                                                : '&';
  std::string out = head;
  if (joint) out += joint;
  return out + kChoicesParameter + "=" + choices + fragment;
}

}  // namespace data
