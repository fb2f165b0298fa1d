// gif_decoder.h -- the decoder for the show's embedded GIF87a pictures: one fixed layout
// (header, 256-entry global colour table, one image descriptor, LZW data) into A8R8G8B8 pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gfx {

// One decoder can serve the whole program; its string tables are allocated once, at construction,
// and reused for every picture. Not re-entrant: all decoding state lives in the object.
//
// Bounds: every read stays inside the `size` bytes given and every write inside the
// `pixelCount` pixels given.
//  - Input that ends before the LZW end code (the data runs out, a sub-block is cut short, or a
//    length byte 0 arrives first) stops the decoding; Decode returns false. The pixels produced up
//    to then stay written.
//  - A stream that yields more than `pixelCount` pixels has the extra ones dropped; it still
//    decodes (returns true) when it reaches its end code.
//  - With minimum code size 9 a colour index can exceed 255: only its low eight bits are kept,
//    so index i shows palette entry i & 255.
//  - A code above the one being defined is read as the one being defined.
class GifDecoder {
 public:
  GifDecoder();
  ~GifDecoder();
  GifDecoder(const GifDecoder&) = delete;
  GifDecoder& operator=(const GifDecoder&) = delete;

  // Makes the next code read start with a fresh sub-block.
  void Reset();
  // False when data is null, shorter than the header or not signed "GIF8"; otherwise stores
  // the logical screen size through the non-null out-pointers and returns true. Leaves the
  // decoder's state alone.
  bool ReadHeader(const uint8_t* data, size_t size, int* width, int* height);
  // Decodes the image into pixels (0xFFRRGGBB each, stream order). True when the end code is
  // reached; false when the minimum code size is outside 2..9 (nothing written), the data is
  // too short to hold the colour table, or the stream ends before its end code.
  bool Decode(const uint8_t* data, size_t size, uint32_t* pixels, size_t pixelCount);
  // The next code of the stream, or -1 when the data ends first.
  int ReadCode();
  // Writes palette entry index & 255 as an opaque pixel.
  void PaletteToPixel(uint32_t* pixel, int index);

  static constexpr int kMaxCodeSize = 12;
  static constexpr int kTableSize = 1 << kMaxCodeSize;

  int codeSize = 0;       // current code width, m + 1 .. 12
  int clearCode = 0;      // 2^m
  int endCode = 0;        // 2^m + 1
  int firstFreeCode = 0;  // 2^m + 2, the first table code
  int codeLimit = 0;      // 2^codeSize: the width grows when nextFreeCode reaches it
  int nextFreeCode = 0;   // the code the next table entry gets
  int blockBytesLeft = 0;
  int bitsLeft = 0;  // unread bits of currentByte
  uint8_t currentByte = 0;
  uint8_t blockBuffer[256] = {};
  const uint8_t* input = nullptr;     // next unread byte of the GIF data
  const uint8_t* inputEnd = nullptr;  // one past the last byte of the GIF data
  const uint8_t* blockCursor = nullptr;
  uint8_t* pixelStack = nullptr;   // kTableSize + 1 colour indices of one string, last first
  uint8_t* suffixTable = nullptr;  // kTableSize + 1: last colour index of each table code's string
  int32_t* prefixTable = nullptr;  // 16388 entries, 0..4095 used: each code's string minus its last index
  uint8_t palette[768] = {};
  int codeMasks[kMaxCodeSize + 1] = {};

 private:
  // Takes the next byte of the bit stream into currentByte, loading sub-blocks as needed.
  bool NextStreamByte();
};

}  // namespace gfx
