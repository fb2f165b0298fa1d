// soft_edge_test.cpp -- the running-sum soft edges against the neighbourhood read pixel by pixel in
// raster order (AverageAlpha3x3 / AverageAlpha5x5), on keyed pictures of many shapes and pitches.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/image_texture.h"

namespace {

TEST(SoftEdge, RunningSumsMatchTheNeighbourhoodPixelByPixel) {
  uint32_t seed = 99;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int trial = 0; trial < 400; ++trial) {
    gfx::ImageTexture image;
    image.width = 1 + static_cast<int>(next() % 13);
    image.height = 1 + static_cast<int>(next() % 11);
    const int pitch = image.width + static_cast<int>(next() % 3);
    // Few colours, so the key (the top-left colour) recurs in blobs and specks.
    const uint32_t palette[3] = {0xFF102030, 0xFFFFFFFF, 0xFF808080};  // decoded pixels are opaque
    std::vector<uint32_t> decoded(static_cast<size_t>(image.width) * image.height);
    for (uint32_t& pixel : decoded) pixel = palette[next() % 3];
    for (const gfx::AlphaMode mode : {gfx::AlphaSoftEdge3x3, gfx::AlphaSoftEdge5x5}) {
      std::vector<uint32_t> actual(static_cast<size_t>(pitch) * image.height, 0xDEADBEEFu);
      image.FillTexels(decoded.data(), actual.data(), pitch, mode);

      std::vector<uint32_t> expected(actual.size(), 0xDEADBEEFu);
      image.FillTexels(decoded.data(), expected.data(), pitch, gfx::AlphaColourKey);
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          uint32_t& pixel = expected[static_cast<size_t>(y) * pitch + x];
          if ((pixel >> 24) == 0) continue;
          const int alpha = mode == gfx::AlphaSoftEdge3x3
                                ? image.AverageAlpha3x3(expected.data(), x, y, pitch)
                                : image.AverageAlpha5x5(expected.data(), x, y, pitch);
          pixel = static_cast<uint32_t>(alpha) | (pixel & 0xFFFFFFu);
        }
      }
      ASSERT_EQ(actual, expected) << "trial " << trial << " mode " << mode << " " << image.width << "x"
                                  << image.height << " pitch " << pitch;
    }
  }
}

}  // namespace
