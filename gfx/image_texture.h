// image_texture.h -- one embedded picture as a 32-bit texture with generated alpha: a colour key
// from the top-left pixel, optionally softened by an in-place neighbourhood average.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render_device.h"

// How LoadFromGif gives the pixels alpha. Any other value writes nothing into the texture.
enum AlphaMode {
  AlphaOpaque = 0,                // every pixel copied unchanged
  AlphaColourKey = 1,             // key-coloured pixels become 0x00000000, the rest stay opaque
  AlphaSoftEdge3x3 = 2,           // keyed, then alpha = average of the 8 neighbours' alpha
  AlphaSoftEdge5x5 = 3,           // keyed, then alpha = average of the 24 neighbours' alpha
  AlphaFromLuminance = 4,         // keyed, then alpha = (R + G + B) / 3
  AlphaFromInverseLuminance = 5,  // keyed, then alpha = (764 - (R + G + B)) / 3
};

class ImageTexture {
 public:
  // Decodes the GIF (through the global decoder), creates a width x height A8R8G8B8 texture on
  // the published device and fills it by `mode`. 0 on success, -1 when data is null, the
  // signature is wrong, the texture cannot be created or locked, or the picture does not decode.
  // After a failure past texture creation the slot keeps its texture until ReleaseTexture.
  int LoadFromGif(const uint8_t* data, size_t size, int mode);
  // Releases the texture, if any, and empties the slot.
  void ReleaseTexture();

  // The same pixels LoadFromGif puts into the texture, into `texels` (width x height, pitch =
  // width) instead: for tools without a render device. Sets width and height; 0 or -1.
  int LoadPixels(const uint8_t* data, size_t size, int mode, std::vector<uint32_t>* texels);
  // Fills `texels` (rows `pitch` pixels apart) from the tightly packed decoded picture by
  // `mode`; width and height must be set. The one routine behind both loads.
  void FillTexels(const uint32_t* decoded, uint32_t* texels, int pitch, int mode) const;

  // The alpha byte at (x, y) of pixels `pitch` apart a row; 0 outside the picture.
  int SampleAlpha(const uint32_t* pixels, int x, int y, int pitch) const;
  // The new alpha in bits 24-31: the mean of the other 8 (or 24) alphas around (x, y), rounded
  // down; outside neighbours count as 0.
  int AverageAlpha3x3(const uint32_t* pixels, int x, int y, int pitch) const;
  int AverageAlpha5x5(const uint32_t* pixels, int x, int y, int pitch) const;

  dx::RenderTexture* texture = nullptr;
  int width = 0;
  int height = 0;

 private:
  int SumAlpha(const uint32_t* pixels, int x, int y, int pitch, int radius) const;
};
