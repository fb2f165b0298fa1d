// song_source.h -- turns the readable song text of data/song (sounds, instruments, programs,
// patterns, sequence) into the contents of an FC14 module.
#pragma once

#include <string>
#include <vector>

#include "tools/makesong/module_builder.h"

namespace tools {

struct CompiledSong {
  ModuleContents contents;
  // Things the module allows but that rarely sound as meant, such as a note whose period
  // leaves the table's playable range: "NAME:LINE: warning: ...", at the sequence entry's line.
  std::vector<std::string> warnings;
};

// Compiles the song text; `sourceName` prefixes the messages. On failure returns false with
// *error set to "NAME:LINE: what is wrong".
bool CompileSong(const std::string& text, const std::string& sourceName, CompiledSong* song,
                 std::string* error);

// Period table position of a note name such as "C-2" or "F#3" (C-1 is position 12, period
// 856), or -1 when the text is not a note name.
int NotePosition(const std::string& name);

}  // namespace tools
