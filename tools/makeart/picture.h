// picture.h -- the generator's working form of a picture (true colour, one key colour)
// and its conversion to the 256-entry palette a GIF of the show carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

// A true-colour picture, 0xRRGGBB per pixel, rows from the top. Pixels equal to `key`
// become transparent when the show loads the picture.
struct ArtPicture {
  int width = 0;
  int height = 0;
  uint32_t key = 0;
  std::vector<uint32_t> rgb;

  ArtPicture() = default;
  ArtPicture(int w, int h, uint32_t keyColour);
  uint32_t& At(int x, int y) { return rgb[static_cast<size_t>(y) * width + x]; }
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  bool IsKey(int x, int y) const { return At(x, y) == key; }
};

// Palette entry 0 is the key; every other pixel maps to entries 1..255, none of which equals
// the key, so only the key pixels turn transparent.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  uint8_t palette[768] = {};
  std::vector<uint8_t> indices;

  uint32_t Colour(int index) const {
    return (uint32_t{palette[index * 3]} << 16) | (uint32_t{palette[index * 3 + 1]} << 8) |
           palette[index * 3 + 2];
  }
};

// Exact when the picture has at most 255 colours besides the key; otherwise the colours are
// reduced by median cut refined with a few rounds of k-means. Deterministic.
IndexedPicture ToIndexed(const ArtPicture& picture);

// Clamps and packs float channels (0..255) into 0xRRGGBB, rounding to nearest.
uint32_t PackRgb(float red, float green, float blue);
// A shape colour that happens to equal the key would turn transparent: move it by one step.
inline uint32_t AvoidKey(uint32_t rgb, uint32_t key) { return rgb == key ? rgb ^ 1 : rgb; }
// base to a whole power by repeated multiplication: exact and the same on every C library,
// which keeps the generated files reproducible byte for byte.
inline float PowInt(float base, int exponent) {
  float result = 1.0f;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}
// Channel c (0 red, 1 green, 2 blue) of a packed colour.
inline int Channel(uint32_t rgb, int c) { return static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF); }

}  // namespace tools
