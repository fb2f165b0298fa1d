// gif_layout.h -- the one GIF layout the show's pictures come in, walked without decoding:
// the signature, the logical screen, a 256-entry global colour table, one image descriptor for
// the whole screen (no local table, not interlaced), the minimum code size, the LZW sub-blocks
// up to their terminator, and the trailer ';'. The decoder reads its fields at these offsets;
// the release pack's checks and the release kit use the walk to tell a show picture and where
// it ends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gfx {

constexpr size_t kGifScreenOffset = 6;  // width, height (little-endian), then the flags byte
constexpr size_t kGifFlagsOffset = 10;
constexpr size_t kGifPaletteOffset = 13;
constexpr size_t kGifPaletteBytes = 768;
constexpr size_t kGifImageOffset = kGifPaletteOffset + kGifPaletteBytes;  // the image descriptor's ','
constexpr size_t kGifImageBytes = 10;
constexpr size_t kGifMinCodeSizeOffset = kGifImageOffset + kGifImageBytes;

enum class GifLayoutFault {
  kNone,
  kNotGif,    // shorter than a screen, or not signed "GIF8"
  kLayout,    // not a 256-entry table then one whole, plain image
  kCutShort,  // the bytes end before the sub-blocks' terminator and the trailer
};

struct GifLayout {
  int width = 0, height = 0;  // the logical screen's, once the bytes reach it
  size_t extent = 0;          // the picture's bytes, its trailer ';' the last of them
};

// Walks the layout at `data`; kNone with `layout` filled when it holds to the trailer. Bytes
// after the trailer are not looked at. Never reads outside [data, data + size).
GifLayoutFault WalkGifLayout(const uint8_t* data, size_t size, GifLayout* layout);

}  // namespace gfx
