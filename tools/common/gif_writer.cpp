// gif_writer.cpp -- GIF87a output in the one layout the show's decoder reads, with our own LZW
// encoder: giflib's sends its clear code one code before the string table is full, and our
// pictures must fill the table to 4096 codes before each clear code.
#include "tools/common/gif_writer.h"

#include <algorithm>
#include <utility>

namespace tools {

namespace {

constexpr int kMinCodeSize = 8;
constexpr int kClearCode = 1 << kMinCodeSize;
constexpr int kEndCode = kClearCode + 1;
constexpr int kFirstFreeCode = kClearCode + 2;
constexpr int kTableCodes = 4096;

// Packs codes least significant bit first.
class BitPacker {
 public:
  void Put(int code, int width) {
    pending_ |= static_cast<uint32_t>(code) << pendingBits_;
    pendingBits_ += width;
    while (pendingBits_ >= 8) {
      bytes_.push_back(static_cast<uint8_t>(pending_));
      pending_ >>= 8;
      pendingBits_ -= 8;
    }
  }
  std::vector<uint8_t> Finish() {
    if (pendingBits_ > 0) bytes_.push_back(static_cast<uint8_t>(pending_));
    pending_ = 0;
    pendingBits_ = 0;
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t pending_ = 0;
  int pendingBits_ = 0;
};

// The code width and table size the decoder will have: the encoder defines each string one code
// ahead of the decoder, so the decoder's view decides the width of every code and when the
// table is full.
struct DecoderView {
  int codeSize = kMinCodeSize + 1;
  int nextFreeCode = kFirstFreeCode;
  bool firstAfterClear = true;

  void Clear() { *this = DecoderView(); }
  void Read() {
    if (!firstAfterClear && nextFreeCode < kTableCodes) ++nextFreeCode;
    firstAfterClear = false;
    if (nextFreeCode >= (1 << codeSize) && codeSize < 12) ++codeSize;
  }
  bool Full() const { return nextFreeCode >= kTableCodes; }
};

std::vector<uint8_t> EncodeLzw(const uint8_t* indices, size_t count) {
  // child[code * 256 + index]: the code of string(code) + index, 0 when not defined yet.
  std::vector<uint16_t> child(static_cast<size_t>(kTableCodes) * 256, 0);
  std::vector<uint32_t> definedCodes;  // to undo the table at a clear code cheaply
  int nextCode = kFirstFreeCode;
  DecoderView decoder;
  BitPacker packer;

  auto emit = [&](int code) {
    packer.Put(code, decoder.codeSize);
    decoder.Read();
  };
  auto clear = [&]() {
    packer.Put(kClearCode, decoder.codeSize);
    for (uint32_t slot : definedCodes) child[slot] = 0;
    definedCodes.clear();
    nextCode = kFirstFreeCode;
    decoder.Clear();
  };

  clear();
  int prefix = indices[0];
  for (size_t i = 1; i < count; ++i) {
    const int index = indices[i];
    const size_t slot = static_cast<size_t>(prefix) * 256 + index;
    if (child[slot] != 0) {
      prefix = child[slot];
      continue;
    }
    emit(prefix);
    if (nextCode < kTableCodes) {
      child[slot] = static_cast<uint16_t>(nextCode++);
      definedCodes.push_back(static_cast<uint32_t>(slot));
    }
    if (decoder.Full()) clear();
    prefix = index;
  }
  emit(prefix);
  if (decoder.Full()) clear();
  packer.Put(kEndCode, decoder.codeSize);
  return packer.Finish();
}

void PutLe16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

std::vector<uint8_t> EncodeGif87a(int width, int height, const uint8_t palette[768], const uint8_t* indices) {
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || !palette || !indices) return {};

  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '7', 'a'};
  PutLe16(out, width);
  PutLe16(out, height);
  out.push_back(0xF7);  // global colour table of 256 entries, 8 bits of colour resolution
  out.push_back(0);     // background colour index
  out.push_back(0);     // no aspect ratio
  out.insert(out.end(), palette, palette + 768);

  out.push_back(0x2C);  // image descriptor at (0, 0) covering the screen, no local table
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, width);
  PutLe16(out, height);
  out.push_back(0);

  out.push_back(kMinCodeSize);
  const std::vector<uint8_t> stream = EncodeLzw(indices, static_cast<size_t>(width) * height);
  for (size_t at = 0; at < stream.size(); at += 255) {
    const size_t length = std::min<size_t>(255, stream.size() - at);
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), stream.begin() + at, stream.begin() + at + length);
  }
  out.push_back(0);     // block terminator
  out.push_back(0x3B);  // trailer
  return out;
}

}  // namespace tools
