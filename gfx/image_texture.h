// image_texture.h -- one embedded picture as a 32-bit texture with generated alpha: a colour key
// from the top-left pixel, optionally softened by an in-place neighbourhood average.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render_device.h"

namespace gfx {

// How LoadFromGif gives the pixels alpha. Any other value writes nothing into the texture.
enum AlphaMode : int {
  AlphaOpaque = 0,                // every pixel copied unchanged
  AlphaColourKey = 1,             // key-coloured pixels become 0x00000000, the rest stay opaque
  AlphaSoftEdge3x3 = 2,           // keyed, then alpha = average of the 8 neighbours' alpha
  AlphaSoftEdge5x5 = 3,           // keyed, then alpha = average of the 24 neighbours' alpha
  AlphaFromLuminance = 4,         // keyed, then alpha = (R + G + B) / 3
  AlphaFromInverseLuminance = 5,  // keyed, then alpha = (764 - (R + G + B)) / 3
};

class GifDecoder;

// Why a picture did not become a texture; None when it did.
enum class PictureError {
  None,
  NoData,            // no bytes at all
  NotGif,            // too short for a header, or not signed "GIF8"
  NoDevice,          // no render device to make the texture on
  TextureNotMade,    // the device refused the texture
  OutOfMemory,       // no room for the decoded pixels
  DoesNotDecode,     // the image data is cut short or its code size is out of range
  TextureNotLocked,  // the texture's pixels could not be reached
};

// A short sentence for a message: "not a GIF picture", ...
const char* PictureErrorText(PictureError error);

class ImageTexture {
 public:
  // Decodes the GIF with `decoder`, creates a width x height A8R8G8B8 texture on `device` and
  // fills it by `mode`. After a failure past texture creation the slot keeps its texture until
  // ReleaseTexture.
  PictureError LoadFromGif(dx::RenderDevice* device, GifDecoder& decoder, const uint8_t* data, size_t size,
                           AlphaMode mode);
  // Releases the texture, if any, and empties the slot.
  void ReleaseTexture();

  // The same pixels LoadFromGif puts into the texture, into `texels` (width x height, pitch =
  // width) instead: for tools without a render device. Sets width and height.
  PictureError LoadPixels(GifDecoder& decoder, const uint8_t* data, size_t size, AlphaMode mode,
                          std::vector<uint32_t>* texels);
  // Fills `texels` (rows `pitch` pixels apart) from the tightly packed decoded picture by
  // `mode`; width and height must be set. The one routine behind both loads.
  void FillTexels(const uint32_t* decoded, uint32_t* texels, int pitch, AlphaMode mode) const;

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

}  // namespace gfx
