// gif_layout.cpp -- the show's GIF layout checked field by field, then its sub-blocks skipped
// by their length bytes to the trailer.
#include "gfx/gif/gif_layout.h"

#include <cstring>

namespace gfx {
namespace {

int ReadLe16(const uint8_t* p) { return p[0] | p[1] << 8; }

}  // namespace

GifLayoutFault WalkGifLayout(const uint8_t* data, size_t size, GifLayout* layout) {
  *layout = GifLayout();
  if (!data || size < kGifFlagsOffset || std::memcmp(data, "GIF8", 4) != 0) return GifLayoutFault::kNotGif;
  layout->width = ReadLe16(data + kGifScreenOffset);
  layout->height = ReadLe16(data + kGifScreenOffset + 2);
  if (size <= kGifMinCodeSizeOffset) return GifLayoutFault::kCutShort;
  const uint8_t* image = data + kGifImageOffset;
  if ((data[kGifFlagsOffset] & 0x87) != 0x87 || image[0] != ',' || ReadLe16(image + 1) != 0 ||
      ReadLe16(image + 3) != 0 || ReadLe16(image + 5) != layout->width ||
      ReadLe16(image + 7) != layout->height || (image[9] & 0xC0) != 0) {
    return GifLayoutFault::kLayout;
  }
  size_t at = kGifMinCodeSizeOffset + 1;
  while (at < size && data[at] != 0) at += 1 + size_t{data[at]};
  if (at + 1 >= size || data[at + 1] != ';') return GifLayoutFault::kCutShort;
  layout->extent = at + 2;
  return GifLayoutFault::kNone;
}

}  // namespace gfx
