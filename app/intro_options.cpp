// intro_options.cpp -- the show program's --help, --version and refusals.
#include "app/intro_options.h"

namespace app {

namespace {

// Laid out as the tools lay out their help (a description, Usage:, sections of two columns), so
// that the manual page is made from it in the same way.
std::string HelpText(const std::string& program) {
  // The program's name is joined in twice, before the description and after "Usage:", so the help
  // matches the name the caller passed.
  return program +
         ": the KESTRAN trainer intro, full screen at 640x480: a ball starfield, a rotating text\n"
         "ring, copper bands, a breathing logo, a sine scroller and a signature, under a trainer option\n"
         "menu and a credits page, with its own tracker music (silent without a sound device).\n"
         "Usage: " +
         program +
         " [OPTIONS]\n"
         "\n"
         "Options:\n"
         "  -h,--help                 Print this help message and exit\n"
         "  --version                 Print the program's name and version and exit\n"
         "\n"
         "Keys:\n"
         "  Up, Down                  move through the options\n"
         "  Return                    switch the chosen option\n"
         "  Space                     go on to the credits page, and from there leave through the fade\n"
         "  Esc                       quit at once\n"
         "  Alt+Enter                 window or full screen\n"
         "\n"
         "Your own release:\n"
         "  introtool release         puts your own texts, logo, signature, song and ring text into a\n"
         "                            copy of this program, nothing rebuilt: introtool comes with it\n"
         "                            ('introtool release --help')\n"
         "  maker.html                does the same in a web browser, nothing installed: the page is\n"
         "                            published beside this program's downloads\n";
}

}  // namespace

IntroAnswer ReadIntroArguments(const std::string& program, const std::vector<std::string>& arguments) {
  IntroAnswer answer;
  // The untouched answer means start: startShow is true, the text empty and the status 0.
  if (arguments.empty()) return answer;
  answer.startShow = false;
  const std::string& first = arguments.front();
  // Help and version count only when they stand alone and match exactly; with a second argument
  // they fall through to the refusal.
  if (arguments.size() == 1 && (first == "--help" || first == "-h")) {
    answer.text = HelpText(program);
  } else if (arguments.size() == 1 && first == "--version") {
    // The three pieces are joined as adjacent literals, so INTRO_VERSION must be defined as a
    // quoted string.
    answer.text = "intro " INTRO_VERSION "\n";
  } else {
    // Picks the argument to blame: "--help extra" names "extra", while "foo --help" names "foo".
    // Index 1 is in range, because a lone known option was answered above and an empty list
    // returned earlier.
    const std::string& odd =
        first == "--help" || first == "-h" || first == "--version" ? arguments[1] : first;
    // Searching backwards from position 0 tests the first character only: "-x" is an unknown
    // option, "x" an unexpected argument, and so is an empty string.
    answer.text = program + ": " + (odd.rfind('-', 0) == 0 ? "unknown option '" : "unexpected argument '") +
                  odd + "' (see '" + program + " --help')\n";
    answer.isError = true;
    answer.status = 2;
  }
  return answer;
}

}  // namespace app
