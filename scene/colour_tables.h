// colour_tables.h -- the scene's two 256-entry ARGB tables: the rainbow hue cycle the
// scroller colours its glyphs from, and the warm copper ramp the copper lines show.
#pragma once

#include <cstdint>

namespace scene {

constexpr int kColourTableSize = 256;

// Clamps each component to 0..255 in place: the three lower bounds first, then the upper.
void ClampRgb(int& red, int& green, int& blue);

// Red, yellow, green, cyan, blue, magenta, back towards red: six ramps of 42 entries in
// steps of 6, then four copies of the last entry.
void BuildRainbowPalette(uint32_t palette[kColourTableSize]);

// Black up to light orange at entry 128 and back down, from two single-precision running
// sums; the per-step rounding of the sums shows in the entries.
void BuildCopperGradient(uint32_t gradient[kColourTableSize]);

// The two tables the application builds once at scene start and hands to the scroller and the
// raster bars.
struct ColourTables {
  uint32_t RainbowPalette[kColourTableSize];
  uint32_t CopperGradient[kColourTableSize];
};

}  // namespace scene
