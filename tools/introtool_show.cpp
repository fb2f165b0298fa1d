// introtool_show.cpp -- introtool show (not built yet).
#include <cstdio>

#include "tools/introtool_commands.h"

namespace tools {

int RunShowCommand(int, char**) {
  std::fprintf(stderr, "introtool: 'show' is not available yet\n");
  return 1;
}

}  // namespace tools
