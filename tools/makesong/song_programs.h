// song_programs.h -- the song's frequency programs and instruments (a header and a volume
// program) compiled into their 64-byte blocks.
#pragma once

#include "tools/makesong/module_builder.h"
#include "tools/makesong/song_definitions.h"

namespace tools {
namespace makesong {

// A "freq" block: transposes, fixed notes and the commands that select sounds, bend, jump and wait.
ModuleBlock CompileFrequencyProgram(const Block& block, const Definitions& defs);

// An "instrument NAME freq=PROGRAM [speed=N] [vibrato=SPEED,DEPTH,DELAY]" block: the header line
// fills the five header bytes, the body is the volume program.
ModuleBlock CompileInstrument(const Block& block, const Definitions& defs);

}  // namespace makesong
}  // namespace tools
