// palette_reduction.h -- a picture's colours reduced to one palette of at most 256 entries, by
// the libimagequant of our build (third_party/): the same bytes from every build that links it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct ReducedPicture {
  std::vector<uint8_t> palette;  // R, G, B, A of each entry, at most 256 entries
  std::vector<uint8_t> indices;  // one palette index a pixel, rows from the top
};

// RGBA pixels (R, G, B, A bytes, rows from the top) reduced to at most 256 colours, with full
// Floyd-Steinberg dithering. Fails with a one-line reason when the quantiser does.
bool ReducePalette(int width, int height, const std::vector<uint8_t>& rgba, ReducedPicture* out,
                   std::string* error);

}  // namespace tools
