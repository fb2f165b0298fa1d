// colour_tables.cpp -- building the rainbow palette and the copper gradient.
#include "scene/colour_tables.h"

namespace scene {

namespace {

// Fills two caller-owned tables of opaque ARGB colours from running component values. Both
// builders store the current colour before stepping it, so entry 0 holds the starting colour. The
// rainbow carries its components from one ramp into the next, so the order of the ramps shapes the
// result.
constexpr int kRampLength = 42;
constexpr int kRampStep = 6;

uint32_t Argb(int red, int green, int blue) {
  return 0xFF000000u | (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) |
         static_cast<uint32_t>(blue);
}

}  // namespace

void ClampRgb(int& red, int& green, int& blue) {
  if (red < 0) red = 0;
  if (green < 0) green = 0;
  if (blue < 0) blue = 0;
  if (red > 255) red = 255;
  if (green > 255) green = 255;
  if (blue > 255) blue = 255;
}

void BuildRainbowPalette(uint32_t palette[kColourTableSize]) {
  int rgb[3] = {255, 0, 0};
  // Which component each ramp steps after storing, and in which direction.
  struct Ramp {
    int component;
    int step;
  };
  constexpr Ramp kRamps[6] = {{1, kRampStep},  {0, -kRampStep}, {2, kRampStep},
                              {1, -kRampStep}, {0, kRampStep},  {2, -kRampStep}};
  int n = 0;
  for (const Ramp& ramp : kRamps) {
    for (int k = 0; k < kRampLength; ++k) {
      palette[n++] = Argb(rgb[0], rgb[1], rgb[2]);
      // A full ramp moves its component by 42 * 6 = 252, so red falls from 255 to 3 in the second
      // ramp and the fifth brings it back to 255.
      rgb[ramp.component] += ramp.step;
      ClampRgb(rgb[0], rgb[1], rgb[2]);
    }
  }
  // Entries 252 to 255 repeat entry 251, which is 0xFFFF0006.
  for (; n < kColourTableSize; ++n) palette[n] = palette[n - 1];
}

void BuildCopperGradient(uint32_t gradient[kColourTableSize]) {
  float red = 0.0f;
  float green = 0.0f;
  constexpr float kRedStep = 1.9f;
  constexpr float kGreenStep = 1.7f;
  for (int n = 0; n < kColourTableSize; ++n) {
    gradient[n] = 0xFF000000u + static_cast<uint32_t>(static_cast<int>(red)) * 65536u +
                  static_cast<uint32_t>(static_cast<int>(green)) * 256u;
    // Entry 128 follows 128 additions: red is about 243.2 and green about 217.6, stored truncated
    // as 243 and 217.
    if (n < kColourTableSize / 2) {
      red += kRedStep;
      green += kGreenStep;
    } else {
      red -= kRedStep;
      green -= kGreenStep;
    }
  }
}

}  // namespace scene
