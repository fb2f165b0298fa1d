// gif_reference.h -- test helpers around giflib: a reference decoder to compare ours with, and
// a reader of the raw LZW code stream to check what the writer emits.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace testsupport {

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

// LZW codes for `indices` with minimum code size m: a leading clear code, a clear code as soon as
// the decoder's table holds 4096 codes (or never, with clearWhenFull false), the end code last.
inline std::vector<int> EncodeLzwCodes(const std::vector<uint8_t>& indices, int m,
                                       bool clearWhenFull = true) {
  const int clear = 1 << m;
  std::map<std::pair<int, int>, int> table;
  std::vector<int> codes{clear};
  int next = clear + 2;    // the encoder's next code
  int decoded = next;      // the decoder's next code, one step behind
  bool afterClear = true;  // the decoder defines nothing for the first code after a clear
  auto emit = [&](int code) {
    codes.push_back(code);
    if (!afterClear && decoded < 4096) ++decoded;
    afterClear = false;
  };
  int prefix = indices.at(0);
  for (size_t i = 1; i < indices.size(); ++i) {
    const auto found = table.find({prefix, indices[i]});
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    emit(prefix);
    if (next < 4096) table[{prefix, indices[i]}] = next++;
    if (clearWhenFull && decoded == 4096) {
      codes.push_back(clear);
      table.clear();
      next = decoded = clear + 2;
      afterClear = true;
    }
    prefix = indices[i];
  }
  emit(prefix);
  codes.push_back(clear + 1);
  return codes;
}

// Packs codes least significant bit first at the widths a decoder reads them with.
inline std::vector<uint8_t> PackLzwCodes(const std::vector<int>& codes, int m) {
  const int clear = 1 << m;
  int width = m + 1, next = clear + 2;
  bool afterClear = false;  // a stream without a leading clear code defines an entry at once
  std::vector<uint8_t> bytes;
  uint32_t pending = 0;
  int pendingBits = 0;
  for (int code : codes) {
    pending |= static_cast<uint32_t>(code) << pendingBits;
    for (pendingBits += width; pendingBits >= 8; pendingBits -= 8, pending >>= 8) {
      bytes.push_back(static_cast<uint8_t>(pending));
    }
    if (code == clear) {
      width = m + 1;
      next = clear + 2;
      afterClear = true;
    } else if (code != clear + 1) {
      if (!afterClear && next < 4096) ++next;
      afterClear = false;
      if (next >= (1 << width) && width < 12) ++width;
    }
  }
  if (pendingBits > 0) bytes.push_back(static_cast<uint8_t>(pending));
  return bytes;
}

// A GIF file of the fixed layout around a packed code stream, in sub-blocks of at most blockSize
// bytes.
inline std::vector<uint8_t> WrapGif(int width, int height, const std::vector<uint8_t>& palette, int m,
                                    const std::vector<uint8_t>& stream, size_t blockSize = 255) {
  std::vector<uint8_t> file = {'G', 'I', 'F', '8', '7', 'a'};
  auto le16 = [&](int v) {
    file.insert(file.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
  };
  le16(width);
  le16(height);
  file.insert(file.end(), {0xF7, 0, 0});
  file.insert(file.end(), palette.begin(), palette.end());
  file.push_back(0x2C);
  le16(0);
  le16(0);
  le16(width);
  le16(height);
  file.push_back(0);
  file.push_back(static_cast<uint8_t>(m));
  for (size_t at = 0; at < stream.size(); at += blockSize) {
    const size_t length = std::min(blockSize, stream.size() - at);
    file.push_back(static_cast<uint8_t>(length));
    file.insert(file.end(), stream.begin() + at, stream.begin() + at + length);
  }
  file.insert(file.end(), {0, 0x3B});
  return file;
}

}  // namespace testsupport
