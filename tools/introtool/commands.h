// commands.h -- the subcommands of introtool, one source file each.
#pragma once

namespace tools {

// Each takes the arguments after the subcommand name and returns the process exit status.
int RunShowCommand(int argc, char** argv);
int RunMusicCommand(int argc, char** argv);
int RunAssetsCommand(int argc, char** argv);

}  // namespace tools
