// gif_decoder.cpp -- variable-width LZW decoding of the embedded pictures, bounded by the
// input's length and the output's size.
#include "gfx/gif/gif_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "gfx/gif/gif_layout.h"

namespace gfx {

namespace {

constexpr size_t kPrefixTableEntries = 16388;

uint16_t ReadLe16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

}  // namespace

GifDecoder::GifDecoder() {
  for (int n = 0; n <= kMaxCodeSize; ++n) codeMasks[n] = (1 << n) - 1;
  pixelStack = new (std::nothrow) uint8_t[kTableSize + 1];
  suffixTable = new (std::nothrow) uint8_t[kTableSize + 1];
  prefixTable = new (std::nothrow) int32_t[kPrefixTableEntries];
  Reset();
}

GifDecoder::~GifDecoder() {
  delete[] pixelStack;
  delete[] suffixTable;
  delete[] prefixTable;
}

void GifDecoder::Reset() {
  blockBytesLeft = 0;
  bitsLeft = 0;
}

bool GifDecoder::ReadHeader(const uint8_t* data, size_t size, int* width, int* height) {
  if (!data || size < 10 || std::memcmp(data, "GIF8", 4) != 0) return false;
  if (width) *width = ReadLe16(data + kGifScreenOffset);
  if (height) *height = ReadLe16(data + kGifScreenOffset + 2);
  return true;
}

bool GifDecoder::NextStreamByte() {
  if (blockBytesLeft <= 0) {
    // A length byte 0, or data that stops, ends the stream; a sub-block cut short by the end of
    // the data keeps the bytes it has.
    if (input >= inputEnd) return false;
    const size_t length = *input++;
    const size_t available = static_cast<size_t>(inputEnd - input);
    const size_t taken = length < available ? length : available;
    if (taken == 0) {
      input = inputEnd;  // nothing after a terminator belongs to the stream
      return false;
    }
    std::memcpy(blockBuffer, input, taken);
    input += taken;
    blockCursor = blockBuffer;
    blockBytesLeft = static_cast<int>(taken);
  }
  currentByte = *blockCursor++;
  --blockBytesLeft;
  return true;
}

int GifDecoder::ReadCode() {
  if (bitsLeft == 0) {
    if (!NextStreamByte()) return -1;
    bitsLeft = 8;
  }
  int value = currentByte >> (8 - bitsLeft);
  while (codeSize > bitsLeft) {
    if (!NextStreamByte()) return -1;
    value |= currentByte << bitsLeft;
    bitsLeft += 8;
  }
  bitsLeft -= codeSize;
  return value & codeMasks[codeSize];
}

void GifDecoder::PaletteToPixel(uint32_t* pixel, int index) {
  const uint8_t* rgb = palette + 3 * (index & 0xFF);
  *pixel = 0xFF000000u | static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
}

bool GifDecoder::Decode(const uint8_t* data, size_t size, uint32_t* pixels, size_t pixelCount) {
  Reset();
  if (!data || size <= kGifMinCodeSizeOffset || !pixelStack || !suffixTable || !prefixTable) return false;
  if (!pixels) pixelCount = 0;
  // The fields sit where the show's layout puts them; the decoder does not walk them.
  input = data + kGifPaletteOffset;
  inputEnd = data + size;
  std::memcpy(palette, input, kGifPaletteBytes);
  input = data + kGifMinCodeSizeOffset;
  const int minCodeSize = *input++;
  if (minCodeSize < 2 || minCodeSize > 9) return false;

  codeSize = minCodeSize + 1;
  codeLimit = 1 << codeSize;
  clearCode = 1 << minCodeSize;
  endCode = clearCode + 1;
  firstFreeCode = nextFreeCode = clearCode + 2;
  int previousCode = 0;
  int firstIndex = 0;  // first colour index of the previous code's string
  size_t written = 0;
  // Each colour index as the pixel PaletteToPixel writes for it, made once: the strings then go
  // out by table lookups alone.
  uint32_t colours[256];
  for (int index = 0; index < 256; ++index) PaletteToPixel(&colours[index], index);

  int code = ReadCode();
  while (code != endCode) {
    if (code < 0) return false;
    if (code == clearCode) {
      codeSize = minCodeSize + 1;
      codeLimit = 1 << codeSize;
      nextFreeCode = firstFreeCode;
      do {
        code = ReadCode();
      } while (code == clearCode);
      if (code < 0) return false;
      if (code == endCode) return true;
      if (code >= nextFreeCode) code = 0;
      if (written < pixelCount) pixels[written++] = colours[code & 0xFF];
      previousCode = firstIndex = code;
    } else {
      // Every chain then runs through codes defined since the last clear code, each with a
      // smaller prefix, so it ends within the table size and never reads a stale entry.
      if (code > nextFreeCode) code = nextFreeCode;
      uint8_t* top = pixelStack;
      int walk = code;
      if (code == nextFreeCode) {
        *top++ = static_cast<uint8_t>(firstIndex);
        walk = previousCode;
      }
      while (walk >= firstFreeCode) {
        *top++ = suffixTable[walk];
        walk = prefixTable[walk];
      }
      *top++ = static_cast<uint8_t>(walk);
      if (nextFreeCode < codeLimit) {
        suffixTable[nextFreeCode] = static_cast<uint8_t>(walk);
        prefixTable[nextFreeCode] = previousCode;
        ++nextFreeCode;
      }
      previousCode = code;
      firstIndex = walk;
      if (nextFreeCode >= codeLimit && codeSize < kMaxCodeSize) {
        codeLimit <<= 1;
        ++codeSize;
      }
      // The string lies on the stack last colour first; what does not fit is dropped.
      const size_t room = pixelCount - written;
      const size_t length = std::min(static_cast<size_t>(top - pixelStack), room);
      for (size_t k = 0; k < length; ++k) pixels[written + k] = colours[*--top];
      written += length;
    }
    code = ReadCode();
  }
  return true;
}

}  // namespace gfx
