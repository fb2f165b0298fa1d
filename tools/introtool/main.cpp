// main.cpp -- the headless runner: the show's code without a window or sound card.
#include <cstdio>
#include <cstring>

#include "tools/introtool/commands.h"

namespace {

void PrintUsage() {
  std::fprintf(
      stderr,
      "usage: introtool show --frames N [--keys SCRIPT] [--trace FILE] [--png-dir DIR] [--png-every K]\n"
      "       introtool music [--module FILE] (--ticks N | --seconds S) --out FILE.wav\n"
      "       introtool assets --out DIR\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage();
    return 2;
  }
  const char* command = argv[1];
  if (std::strcmp(command, "show") == 0) return tools::RunShowCommand(argc - 2, argv + 2);
  if (std::strcmp(command, "music") == 0) return tools::RunMusicCommand(argc - 2, argv + 2);
  if (std::strcmp(command, "assets") == 0) return tools::RunAssetsCommand(argc - 2, argv + 2);
  if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0) {
    PrintUsage();
    return 0;
  }
  std::fprintf(stderr, "introtool: unknown command '%s'\n", command);
  PrintUsage();
  return 2;
}
