// sound_recipes.h -- the song's sounds made from recipes: waveforms (square, pulse, saw, triangle,
// sine) and drum samples (kick, snare, hihat), the same bytes on every machine.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/makesong/module_builder.h"
#include "tools/makesong/song_text.h"

namespace tools {
namespace makesong {

// "waveform NAME RECIPE WORDS [key=value...]": the waveform's bytes.
std::vector<int8_t> MakeWaveform(const Line& line);

// "sample NAME RECIPE [key=value...]": a one-shot sample.
ModuleSample MakeDrum(const Line& line);

}  // namespace makesong
}  // namespace tools
