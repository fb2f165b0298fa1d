// introtool_music.cpp -- introtool music (not built yet).
#include <cstdio>

#include "tools/introtool_commands.h"

namespace tools {

int RunMusicCommand(int, char**) {
  std::fprintf(stderr, "introtool: 'music' is not available yet\n");
  return 1;
}

}  // namespace tools
