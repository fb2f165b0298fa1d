// synthetic_pe.h -- a tiny Windows program for the tests of signed programs: a PE32+ image of one
// section (raw data 0x200..0x400, all zero) with `content` after it, such as a text block and a
// release pack; and that file signed the way a signing tool does it: zero padding, then a
// certificate table the security entry names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

constexpr size_t kPeSignatureAt = 0x40, kPeCoffAt = kPeSignatureAt + 4, kPeOptionalAt = kPeCoffAt + 20,
                 kPeOptionalSize = 240;
constexpr size_t kPeImageEnd = 0x400, kPeChecksumAt = kPeOptionalAt + 64,
                 kPeEntryAt = kPeOptionalAt + 112 + 4 * 8;
constexpr size_t kPeTableSize = 16;

inline void PutU32Le(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline std::vector<uint8_t> PeImage(const std::vector<uint8_t>& content) {
  std::vector<uint8_t> bytes(kPeImageEnd + content.size(), 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  PutU32Le(&bytes, 0x3c, kPeSignatureAt);
  std::memcpy(&bytes[kPeSignatureAt], "PE\0\0", 4);
  bytes[kPeCoffAt + 2] = 1;                 // one section
  bytes[kPeCoffAt + 16] = kPeOptionalSize;  // the optional header's size
  bytes[kPeOptionalAt] = 0x0b;
  bytes[kPeOptionalAt + 1] = 0x02;            // PE32+
  PutU32Le(&bytes, kPeOptionalAt + 108, 16);  // directories
  const size_t section = kPeOptionalAt + kPeOptionalSize;
  PutU32Le(&bytes, section + 16, 0x200);  // raw size
  PutU32Le(&bytes, section + 20, 0x200);  // raw data's offset
  std::copy(content.begin(), content.end(), bytes.begin() + kPeImageEnd);
  return bytes;
}

inline std::vector<uint8_t> SignedPe(std::vector<uint8_t> bytes, size_t padding) {
  bytes.resize(bytes.size() + padding, 0);
  PutU32Le(&bytes, kPeEntryAt, static_cast<uint32_t>(bytes.size()));
  PutU32Le(&bytes, kPeEntryAt + 4, kPeTableSize);
  PutU32Le(&bytes, kPeChecksumAt, 0x12345678);
  bytes.resize(bytes.size() + kPeTableSize, 0x30);
  return bytes;
}

}  // namespace testsupport
