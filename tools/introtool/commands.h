// commands.h -- the subcommands of introtool, one source file each. Each adds its CLI11 node
// to the root and says what runs when it is chosen.
#pragma once

#include "tools/common/cli.h"

namespace tools {

Command AddShowCommand(CLI::App& root);
Command AddMusicCommand(CLI::App& root);
Command AddAssetsCommand(CLI::App& root);

}  // namespace tools
