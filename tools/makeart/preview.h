// preview.h -- how a generated picture will look in the show: its GIF loaded through the
// show's own texture loader, plus small compositing helpers for preview PNGs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/makeart/picture.h"

namespace tools {

// An A8R8G8B8 image, rows from the top, tightly packed.
struct ArgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  ArgbImage() = default;
  ArgbImage(int w, int h, uint32_t fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The texels the show makes from GIF bytes with the given alpha mode (empty on failure).
ArgbImage LoadAsShow(const std::vector<uint8_t>& gif, int mode);

// The palette picture itself, every pixel opaque.
ArgbImage OpaqueColours(const IndexedPicture& picture);

// Nearest-neighbour enlargement by an integer factor.
ArgbImage Enlarge(const ArgbImage& image, int factor);

// Draws a source rectangle of a texture into a target rectangle with bilinear filtering,
// the texture multiplied by `rgb` and `alpha`, blended as ordinary transparency or added.
void DrawScaled(ArgbImage& target, const ArgbImage& texture, int srcX, int srcY, int srcW, int srcH, int dstX,
                int dstY, int dstW, int dstH, uint32_t rgb, int alpha, bool additive);

// Writes the image as an RGB PNG (alpha dropped).
bool WritePreview(const std::string& path, const ArgbImage& image);

}  // namespace tools
