// tool_assets_unavailable.cpp -- introtool assets in the Windows build: it needs the GIF and
// PNG writers of the Linux tools (giflib, libpng), which have no MinGW build, so it only says so.
#include <cstdio>

#include "tools/introtool_commands.h"

namespace tools {

int RunAssetsCommand(int, char**) {
  std::fprintf(stderr, "introtool assets: not available in the Windows build; run it on Linux\n");
  return 2;
}

}  // namespace tools
