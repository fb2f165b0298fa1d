// cli.h -- what every tool's command line shares: the exit codes, one message prefix, and the
// parsing around CLI11 (help on standard output, usage errors with status 2).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdarg>
#include <functional>
#include <string>

namespace tools {

// The one exit-code policy of every tool.
enum ExitCode : int {
  kExitSuccess = 0,  // did what was asked
  kExitFailure = 1,  // could not do it: unreadable input, unwritable output, refused content
  kExitUsage = 2,    // the command line itself is wrong
};

// A subcommand as its owner builds it: its CLI11 node and what runs when it was chosen.
struct Command {
  CLI::App* app = nullptr;
  std::function<int()> run;
};

// Prints "PREFIX: message" on standard error and returns kExitFailure. PREFIX names the program
// and its command, as "introtool show".
int Fail(const std::string& prefix, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "PREFIX: warning: message" on standard error; the run goes on.
void Warn(const std::string& prefix, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Call first on a tool's root app, before adding subcommands (they inherit it): help names
// every command by its full name ("Usage: introtool show [OPTIONS]"), options are spelt --name
// on every system (a Windows path such as /tmp/x is never read as an option), and --version
// prints "NAME VERSION", NAME being the app name's first word.
void UseToolHelpFormat(CLI::App& app);

// Prints "PREFIX: message (see 'PREFIX --help')" on standard error and returns kExitUsage.
int Usage(const std::string& prefix, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Parses argv into `app`. Returns -1 when the run should go on; otherwise the exit status to
// end with: kExitSuccess after --help or --version (printed on standard output), kExitUsage
// after a usage error (one line naming the command and the problem, and where the help is).
int ParseCommandLine(CLI::App& app, int argc, char** argv);

// Runs a tool's command: its status, or after an exception nothing caught on the way (memory
// running out, a library's own error) "PREFIX: message" on standard error and kExitFailure,
// never an abort.
int RunCommand(const std::string& prefix, const std::function<int()>& run);

// The full name of a (sub)command for messages: "introtool show".
std::string CommandName(const CLI::App& app);

// CLI::ExistingFile with the path taken as UTF-8 on every system, as the tools' files are (CLI11's
// own takes it in Windows' ANSI code page); the same messages.
CLI::Validator ExistingFile();
// A CLI11 check for counts such as frames: a whole number of at least 1.
std::string CheckCount(const std::string& text);
// A CLI11 check that a folder can be made (it is created on use): refuses only a path that
// exists and is not a folder.
std::string CheckOutputFolder(const std::string& path);
// Creates `path` and its parents; false with a one-line reason.
bool MakeOutputFolder(const std::string& path, std::string* error);

}  // namespace tools
