// raster_bars_test.cpp -- the colour tables, the copper texture and the bands and lines
// as they land in the back buffer.
#include "scene/raster_bars.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "scene/colour_tables.h"

namespace {

struct TableEntry {
  int index;
  uint32_t colour;
};

TEST(RainbowPalette, MatchesTheWorkedEntries) {
  uint32_t palette[kColourTableSize];
  BuildRainbowPalette(palette);
  const TableEntry kEntries[] = {
      {0, 0xFFFF0000u},   {41, 0xFFFFF600u},  {42, 0xFFFFFC00u},  {83, 0xFF09FC00u},
      {84, 0xFF03FC00u},  {126, 0xFF03FCFCu}, {168, 0xFF0300FCu}, {210, 0xFFFF00FCu},
      {251, 0xFFFF0006u}, {252, 0xFFFF0006u}, {255, 0xFFFF0006u},
  };
  for (const TableEntry& entry : kEntries) {
    EXPECT_EQ(palette[entry.index], entry.colour) << "entry " << entry.index;
  }
}

TEST(RainbowPalette, StepsOneComponentBySixBetweenNeighbours) {
  uint32_t palette[kColourTableSize];
  BuildRainbowPalette(palette);
  for (int n = 1; n < 252; ++n) {
    int changed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const int before = (palette[n - 1] >> shift) & 0xFF;
      const int after = (palette[n] >> shift) & 0xFF;
      if (before != after) {
        ++changed;
        EXPECT_EQ(std::abs(after - before), 6) << "entry " << n;
      }
    }
    EXPECT_EQ(changed, 1) << "entry " << n;
    EXPECT_EQ(palette[n] >> 24, 0xFFu);
  }
}

TEST(ClampRgb, ClampsEachComponentToAByte) {
  int red = -7, green = 300, blue = 128;
  ClampRgb(red, green, blue);
  EXPECT_EQ(red, 0);
  EXPECT_EQ(green, 255);
  EXPECT_EQ(blue, 128);
}

TEST(CopperGradient, RoundsItsRunningSumsEveryStep) {
  uint32_t gradient[kColourTableSize];
  BuildCopperGradient(gradient);
  // Entry 10 red 18 (not 19) and entry 20 red 38 (not 37) only come out of sums rounded
  // to single precision after every step.
  const TableEntry kEntries[] = {
      {0, 0xFF000000u},  {1, 0xFF010100u},   {2, 0xFF030300u},   {10, 0xFF121100u},  {20, 0xFF262200u},
      {50, 0xFF5F5400u}, {100, 0xFFBDA900u}, {127, 0xFFF1D700u}, {128, 0xFFF3D900u}, {255, 0xFF010100u},
  };
  for (const TableEntry& entry : kEntries) {
    EXPECT_EQ(gradient[entry.index], entry.colour) << "entry " << entry.index;
  }
}

TEST(CopperGradient, IsSymmetricAboutItsPeak) {
  uint32_t gradient[kColourTableSize];
  BuildCopperGradient(gradient);
  for (int j = 1; j <= 127; ++j) EXPECT_EQ(gradient[128 + j], gradient[128 - j]) << "j = " << j;
}

}  // namespace
