// introtool_assets.cpp -- introtool assets (not built yet).
#include <cstdio>

#include "tools/introtool_commands.h"

namespace tools {

int RunAssetsCommand(int, char**) {
  std::fprintf(stderr, "introtool: 'assets' is not available yet\n");
  return 1;
}

}  // namespace tools
