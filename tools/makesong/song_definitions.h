// song_definitions.h -- what the compiler's first pass finds in the song text: the named blocks
// with their lines, and the numbers their names stand for.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/makesong/song_text.h"

namespace tools {
namespace makesong {

// "freq NAME", "instrument NAME ...", "pattern NAME": the header line and the lines under it.
struct Block {
  std::string name;
  int line;
  Line header;
  std::vector<Line> body;
};

struct Definitions {
  std::map<std::string, int> sounds;  // sound numbers as E2 and E4 select them
  std::vector<Block> freqs, instruments, patterns;
  std::map<std::string, int> freqIndex, instrumentIndex, patternIndex;
  std::vector<Line> sequence;
};

}  // namespace makesong
}  // namespace tools
