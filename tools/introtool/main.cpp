// main.cpp -- introtool, the headless runner: the show's own code without a window or a sound
// card, for previews, traces, music export and the embedded assets.
#include <vector>

#include "tools/introtool/commands.h"

// Each Add call registers one subcommand on the parser and returns its app paired with a function
// to run. Nothing runs until the command line is parsed. The loop then runs the one command that
// was named, and its result is the exit code.
int main(int argc, char** argv) {
  CLI::App app{
      "introtool: the intro's own code, headless. Frames to PNG, a device trace, the music to WAV,\n"
      "the embedded pictures, module and text block to files, and the maker's release kit.",
      "introtool"};
  tools::UseToolHelpFormat(app);
  app.footer(
      "Examples:\n"
      "  introtool show --frames 600 --png-dir out --png-every 60\n"
      "  introtool show --frames 400 --keys SPACE@30,SPACE@120 --trace trace.txt\n"
      "  introtool music --seconds 60 --out song.wav\n"
      "  introtool assets --out assets\n"
      "  introtool release dump intro --out release.txt --assets parts\n"
      "\n"
      "'introtool COMMAND --help' describes each command.");
  app.require_subcommand(1);
  const std::vector<tools::Command> commands = {
      tools::AddShowCommand(app),
      tools::AddMusicCommand(app),
      tools::AddAssetsCommand(app),
      tools::AddReleaseCommand(app),
  };
  const int parsed = tools::ParseCommandLine(app, argc, argv);
  // Zero or more from the parser is an exit code and ends the program here; only a negative value
  // goes on to the commands.
  if (parsed >= 0) return parsed;
  for (const tools::Command& command : commands) {
    if (command.app->parsed()) return tools::RunCommand(tools::CommandName(*command.app), command.run);
  }
  return tools::kExitUsage;
}
