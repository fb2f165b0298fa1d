// gif_reference.h -- test helpers around giflib: a reference decoder to compare ours with, and
// a reader of the raw LZW code stream to check what the writer emits.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace giftest {

// A picture as giflib's decoder sees it: its logical screen, its first image's indices and the
// global colour table. ok is false when giflib refuses the file.
struct ReferenceImage {
  bool ok = false;
  int width = 0;
  int height = 0;
  int imageLeft = 0, imageTop = 0, imageWidth = 0, imageHeight = 0;
  std::vector<uint8_t> indices;
  std::vector<uint8_t> palette;  // red, green, blue per entry
};

inline ReferenceImage DecodeWithGiflib(const std::vector<uint8_t>& file) {
  struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t pos;
  } reader{&file, 0};
  auto read = [](GifFileType* gif, GifByteType* out, int count) -> int {
    auto* r = static_cast<Reader*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(count), r->bytes->size() - r->pos);
    std::memcpy(out, r->bytes->data() + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
  };
  ReferenceImage image;
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, read, &error);
  if (!gif) return image;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1) {
    const SavedImage& first = gif->SavedImages[0];
    image.ok = true;
    image.width = gif->SWidth;
    image.height = gif->SHeight;
    image.imageLeft = first.ImageDesc.Left;
    image.imageTop = first.ImageDesc.Top;
    image.imageWidth = first.ImageDesc.Width;
    image.imageHeight = first.ImageDesc.Height;
    image.indices.assign(first.RasterBits,
                         first.RasterBits + static_cast<size_t>(image.imageWidth) * image.imageHeight);
    if (gif->SColorMap) {
      for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
        const GifColorType& c = gif->SColorMap->Colors[i];
        image.palette.insert(image.palette.end(), {c.Red, c.Green, c.Blue});
      }
    }
  }
  DGifCloseFile(gif, &error);
  return image;
}

// Reads the LZW codes of sub-blocks starting at `pos` (the minimum code size byte) with the
// width rules of a GIF decoder, up to and including the end code. Sets `pos` to the byte after
// the block terminator. Each code comes with the size the string table had when it was read.
struct LzwCode {
  int code;
  int tableSize;
};

inline std::vector<LzwCode> ReadLzwCodes(const std::vector<uint8_t>& file, size_t& pos) {
  const int minCodeSize = file.at(pos++);
  std::vector<uint8_t> data;
  for (int length = file.at(pos++); length != 0; length = file.at(pos++)) {
    data.insert(data.end(), file.begin() + pos, file.begin() + pos + length);
    pos += length;
  }
  const int clear = 1 << minCodeSize, end = clear + 1;
  int width = minCodeSize + 1, next = clear + 2;
  bool first = true;
  size_t bit = 0;
  std::vector<LzwCode> codes;
  while (bit + width <= data.size() * 8) {
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
    codes.push_back({code, next});
    if (code == end) break;
    if (code == clear) {
      width = minCodeSize + 1;
      next = clear + 2;
      first = true;
      continue;
    }
    if (!first && next < 4096) ++next;
    first = false;
    if (next >= (1 << width) && width < 12) ++width;
  }
  return codes;
}

}  // namespace giftest
