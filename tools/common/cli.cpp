// cli.cpp -- the tools' shared command-line conventions over CLI11.
#include "tools/common/cli.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>
#endif

namespace tools {
namespace {

// Takes a va_list so that Fail and Warn can share it; the caller keeps va_start and va_end around
// the call. An empty kind gives "prefix: text", and "warning: " gives "prefix: warning: text".
void Print(const std::string& prefix, const char* kind, const char* format, va_list args) {
  std::fprintf(stderr, "%s: %s", prefix.c_str(), kind);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

// The deepest subcommand the user chose, for naming it in a usage error.
const CLI::App* ChosenCommand(const CLI::App& app) {
  // Without an argument, get_subcommands lists the subcommands that were parsed, so the loop
  // descends into the first and returns at once; with none parsed, the app itself is the answer.
  for (const CLI::App* sub : app.get_subcommands()) return ChosenCommand(*sub);
  return &app;
}

class ToolFormatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string) const override {
    return CLI::Formatter::make_usage(app, CommandName(*app));
  }
};

}  // namespace

// CLI11 copies the formatter and the Windows option setting into a subcommand when it is added, so
// call this before adding any.
void UseToolHelpFormat(CLI::App& app) {
  auto formatter = std::make_shared<ToolFormatter>();
  formatter->column_width(28);
  app.formatter(formatter);
  // On Windows CLI11 would read "/path" as an option "/path"; paths under Wine start that way,
  // and the tools spell their options the same on every system.
  app.allow_windows_style_options(false);
  const std::string& name = app.get_name();
  // Cuts the name at its first space; with no space, find gives npos and substr keeps the whole
  // name.
  app.set_version_flag("--version", name.substr(0, name.find(' ')) + " " + INTRO_VERSION,
                       "Print the program's name and version and exit");
}

int Fail(const std::string& prefix, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Print(prefix, "", format, args);
  va_end(args);
  return kExitFailure;
}

// Does not go through Print, because the help hint has to come before the newline.
int Usage(const std::string& prefix, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fprintf(stderr, "%s: ", prefix.c_str());
  std::vfprintf(stderr, format, args);
  std::fprintf(stderr, " (see '%s --help')\n", prefix.c_str());
  va_end(args);
  return kExitUsage;
}

void Warn(const std::string& prefix, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Print(prefix, "warning: ", format, args);
  va_end(args);
}

// Walks up the parents and puts each name in front: "patch" under "kit" becomes "kit patch".
std::string CommandName(const CLI::App& app) {
  std::string name = app.get_name();
  for (const CLI::App* parent = app.get_parent(); parent != nullptr; parent = parent->get_parent()) {
    name = parent->get_name() + " " + name;
  }
  return name;
}

// Returns -1 when parsing succeeded and the tool should go on; any other value is the exit code to
// finish with.
int ParseCommandLine(CLI::App& app, int argc, char** argv) {
#ifdef _WIN32
  // Windows hands main its arguments in the ANSI code page, which cannot spell every folder
  // name; the tools' paths are UTF-8, so the last `argc` arguments are taken again from the
  // wide command line.
  int wideCount = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &wideCount);
  std::vector<std::string> utf8;
  std::vector<char*> pointers;
  // The wide command line may hold extra leading entries: with 5 wide and 3 expected, copying
  // starts at index 2. If the split fails or gives too few, argv stays as it came.
  if (wide && wideCount >= argc) {
    for (int i = wideCount - argc; i < wideCount; ++i) {
      const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
      std::string text(size > 0 ? static_cast<size_t>(size) : 1, '\0');
      if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &text[0], size, nullptr, nullptr);
      // The converted size counts the terminating NUL, which is trimmed here.
      text.resize(std::strlen(text.c_str()));
      utf8.push_back(std::move(text));
    }
    // Pointers are taken only once utf8 is complete, since a growing vector moves its strings and
    // would leave earlier pointers dangling. Both vectors live outside this block because parse
    // still reads them through argv.
    for (std::string& text : utf8) pointers.push_back(&text[0]);
    pointers.push_back(nullptr);
    argv = pointers.data();
  }
  if (wide) LocalFree(wide);
#endif
  try {
    // The help and version exceptions derive from CLI::Success, and that from CLI::ParseError, so
    // the handlers must run from the most specific to the most general.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(ChosenCommand(app)->help().c_str(), stdout);
    return kExitSuccess;
  } catch (const CLI::CallForAllHelp&) {
    std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
    return kExitSuccess;
  } catch (const CLI::CallForVersion& version) {
    std::printf("%s\n", version.what());
    return kExitSuccess;
  } catch (const CLI::Success&) {
    // A flag that answered by itself (as makesong --format) and asks for nothing more.
    return kExitSuccess;
  } catch (const CLI::ParseError& error) {
    const CLI::App* chosen = ChosenCommand(app);
    std::string message = error.what();
    const std::vector<std::string> extras = chosen->remaining();
    if (dynamic_cast<const CLI::ExtrasError*>(&error) && !extras.empty()) {
      message = (extras.front().rfind("-", 0) == 0 ? "unknown option '" : "unexpected argument '") +
                extras.front() + "'";
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) &&
               message.find("At Most 1") != std::string::npos) {
      // Keeps what stands before the colon: "--out: At Most 1 ..." becomes "--out is given more
      // than once".
      message = message.substr(0, message.find(':')) + " is given more than once";
    }
    // A missing or misspelt command: name the ones there are.
    const std::vector<const CLI::App*> known = chosen->get_subcommands({});
    // The empty filter above lists every subcommand defined, while the call without arguments
    // lists those parsed. This message replaces whichever was chosen before.
    if (!known.empty() && chosen->get_subcommands().empty()) {
      std::string names;
      for (const CLI::App* sub : known) names += (names.empty() ? "" : ", ") + sub->get_name();
      const std::vector<std::string> rest = chosen->remaining();
      message = !rest.empty() && !rest.front().empty() && rest.front()[0] != '-'
                    ? "unknown command '" + rest.front() + "' (the commands are " + names + ")"
                    : "give a command: " + names;
    }
    // The message can contain the user's own text, so it is passed as an argument; a percent sign
    // in it would otherwise be read as a format.
    return Usage(CommandName(*chosen), "%s", message.c_str());
  }
  return -1;
}

// Follows the CLI11 validator convention: an empty string accepts the value, anything else is the
// error text. "1" passes; "0" and "abc" do not.
std::string CheckCount(const std::string& text) {
  int64_t value = 0;
  if (!CLI::detail::lexical_cast(text, value) || value < 1)
    return "takes a whole number of at least 1, not '" + text + "'";
  return {};
}

int RunCommand(const std::string& prefix, const std::function<int()>& run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    return Fail(prefix, "out of memory");
  } catch (const std::exception& error) {
    return Fail(prefix, "%s", error.what());
  }
}

CLI::Validator ExistingFile() {
  return CLI::Validator(
      [](std::string& path) {
        std::error_code error;
        const std::filesystem::file_status status =
            std::filesystem::status(std::filesystem::u8path(path), error);
        if (!std::filesystem::exists(status)) return "File does not exist: " + path;
        if (std::filesystem::is_directory(status)) return "File is actually a directory: " + path;
        return std::string();
      },
      "FILE");
}

// A path that does not exist yet is accepted, as MakeOutputFolder can create it later.
std::string CheckOutputFolder(const std::string& path) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::u8path(path);
  if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
    return "'" + path + "' exists and is not a folder";
  }
  return {};
}

// Creates missing parents too, and a folder that already exists counts as success. The error text
// is written only on failure.
bool MakeOutputFolder(const std::string& path, std::string* error) {
  std::error_code code;
  std::filesystem::create_directories(std::filesystem::u8path(path), code);
  if (code) {
    *error = "cannot create the folder '" + path + "': " + code.message();
    return false;
  }
  return true;
}

}  // namespace tools
