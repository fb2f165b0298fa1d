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

namespace testing_pe {

constexpr size_t kPeAt = 0x40, kCoffAt = kPeAt + 4, kOptionalAt = kCoffAt + 20, kOptionalSize = 240;
constexpr size_t kImageEnd = 0x400, kChecksumAt = kOptionalAt + 64, kEntryAt = kOptionalAt + 112 + 4 * 8;
constexpr size_t kTableSize = 16;

inline void Put32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline std::vector<uint8_t> PeImage(const std::vector<uint8_t>& content) {
  std::vector<uint8_t> bytes(kImageEnd + content.size(), 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  Put32(&bytes, 0x3c, kPeAt);
  std::memcpy(&bytes[kPeAt], "PE\0\0", 4);
  bytes[kCoffAt + 2] = 1;               // one section
  bytes[kCoffAt + 16] = kOptionalSize;  // the optional header's size
  bytes[kOptionalAt] = 0x0b;
  bytes[kOptionalAt + 1] = 0x02;         // PE32+
  Put32(&bytes, kOptionalAt + 108, 16);  // directories
  const size_t section = kOptionalAt + kOptionalSize;
  Put32(&bytes, section + 16, 0x200);  // raw size
  Put32(&bytes, section + 20, 0x200);  // raw data's offset
  std::copy(content.begin(), content.end(), bytes.begin() + kImageEnd);
  return bytes;
}

inline std::vector<uint8_t> Signed(std::vector<uint8_t> bytes, size_t padding) {
  bytes.resize(bytes.size() + padding, 0);
  Put32(&bytes, kEntryAt, static_cast<uint32_t>(bytes.size()));
  Put32(&bytes, kEntryAt + 4, kTableSize);
  Put32(&bytes, kChecksumAt, 0x12345678);
  bytes.resize(bytes.size() + kTableSize, 0x30);
  return bytes;
}

}  // namespace testing_pe
