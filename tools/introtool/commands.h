// commands.h -- the subcommands of introtool, one source file each. Each adds its CLI11 node
// to the root and says what runs when it is chosen.
#pragma once

#include <string>

#include "tools/common/cli.h"

namespace tools {

Command AddShowCommand(CLI::App& root);
Command AddMusicCommand(CLI::App& root);
Command AddAssetsCommand(CLI::App& root);
// introtool text dump|check|patch|preview|fonts
Command AddTextCommand(CLI::App& root);

// The text commands on already-parsed options: 0 success, 1 failure (problems as FILE:LINE
// lines on standard error, nothing written).
struct TextDumpOptions {
  std::string input;  // a program of ours, the web page or a raw block
  std::string out;    // empty: standard output
};
int TextDump(const TextDumpOptions& options);

struct TextCheckOptions {
  std::string file;
};
int TextCheck(const TextCheckOptions& options);

struct TextPatchOptions {
  std::string program;
  std::string textFile;
  std::string out;
  bool inPlace = false;
};
int TextPatch(const TextPatchOptions& options);

struct TextPreviewOptions {
  std::string file;  // the text format or a raw block
  std::string out;   // the contact sheet, PNG
};
int TextPreview(const TextPreviewOptions& options);

// A picture of the three fonts' characters, each with the key that types it.
int TextFonts(const std::string& out);

}  // namespace tools
