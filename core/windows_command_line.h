// windows_command_line.h -- a Windows command line that a started program's C runtime splits
// back into exactly the arguments given. Windows hands a program one string; the runtime's
// rules: blanks part arguments outside quotes, 2n backslashes before a quote are n backslashes
// and the quote toggles quoting, 2n+1 backslashes before a quote are n backslashes and a
// literal quote, backslashes elsewhere are themselves.
#pragma once

#include <string>
#include <vector>

namespace core {

// One argument as the command line carries it (bytes in, bytes out: UTF-8 stays UTF-8). An
// argument without blanks or quotes goes as it is; any other, or an empty one, is quoted, its
// quotes and the backslashes before them (and before the closing quote) doubled as the rules
// need.
std::string QuoteWindowsArgument(const std::string& argument);

// The arguments, each quoted, joined by single spaces. The first is the program's name: it is
// always quoted (the runtime reads it by a simpler rule, quote to quote), and must hold no quote.
std::string WindowsCommandLine(const std::vector<std::string>& arguments);

}  // namespace core
