// intro_options.h -- the show program's own command line, read before anything of the show is
// made: with no argument the show starts; --help and --version answer without a display; any
// other argument is refused, so a mistyped option never starts a full-screen show.
#pragma once

#include <string>
#include <vector>

namespace app {

struct IntroAnswer {
  bool startShow = true;
  // When the show does not start: the text to show (ending with a newline), whether it is an
  // error (standard error rather than standard output), and the exit status.
  std::string text;
  bool isError = false;
  int status = 0;
};

// `program` names the program in the texts ("intro", "intro.exe"); `arguments` are those after
// the program's own name.
IntroAnswer ReadIntroArguments(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace app
