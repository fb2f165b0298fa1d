// commands.h -- the subcommands of introtool, one source file each. Each adds its CLI11 node
// to the root and says what runs when it is chosen.
#pragma once

#include <string>

#include "tools/common/cli.h"

namespace tools {

Command AddShowCommand(CLI::App& root);
Command AddMusicCommand(CLI::App& root);
Command AddAssetsCommand(CLI::App& root);
// introtool release dump|check|patch|preview|fonts ("introtool text" is another name for it)
Command AddReleaseCommand(CLI::App& root);

// The release commands on already-parsed options: 0 success, 1 failure (problems as FILE:LINE
// lines on standard error, nothing written).
struct ReleaseDumpOptions {
  std::string input;   // a program of ours, the web page or a raw block
  std::string out;     // empty: standard output
  std::string assets;  // a folder for the pictures and the song, named by the release file; empty: none
};
int ReleaseDump(const ReleaseDumpOptions& options);

struct ReleaseCheckOptions {
  std::string file;  // a release file, or a program whose block and pack are checked
};
int ReleaseCheck(const ReleaseCheckOptions& options);

struct ReleasePatchOptions {
  std::string program;
  std::string releaseFile;
  std::string out;
  bool inPlace = false;
};
int ReleasePatch(const ReleasePatchOptions& options);

struct ReleasePreviewOptions {
  std::string file;  // the release format or a raw block
  std::string out;   // the contact sheet, PNG
};
int ReleasePreview(const ReleasePreviewOptions& options);

// A picture of the three fonts' characters, each with the key that types it: the program's own
// fonts, or those of the release file `file` (its lines left out: the program's).
int ReleaseFonts(const std::string& file, const std::string& out);

// The drawing templates of a font or the balls (NAME: font8, font12, font16, balls) into `dir`:
// NAME.png, the program's own at the real size to draw over; NAME-grid.png, a layer of the same
// size marking the cells and shading what the show never draws; NAME-guide.png, the cells
// enlarged with the character each holds named above it.
int ReleaseTemplate(const std::string& name, const std::string& dir);

}  // namespace tools
