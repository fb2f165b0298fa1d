// windows_command_line.cpp -- quoting for the C runtime's argument rules.
#include "core/windows_command_line.h"

namespace core {

std::string QuoteWindowsArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Before a quote every backslash is doubled and the quote escaped; elsewhere they stand.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  // Before the closing quote, too, they are doubled.
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

std::string WindowsCommandLine(const std::vector<std::string>& arguments) {
  std::string out;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i == 0) {
      out += "\"" + arguments[0] + "\"";
    } else {
      out += " " + QuoteWindowsArgument(arguments[i]);
    }
  }
  return out;
}

}  // namespace core
