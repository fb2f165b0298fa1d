// release_trailer.h -- the fixed-size trailer that ends a release pack: what a program reads
// first from the end of its own file to learn whether a pack is there and how long it is.
// The pack's entries are read and checked in data/release_pack.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace core {

// Trailer layout, little-endian, 24 bytes, the last bytes of the carrier:
//   0  u32  format version (kReleasePackVersion)
//   4  u32  entry count
//   8  u32  length of the entries before the trailer, in bytes
//   12 u32  CRC-32 of those entries
//   16 8 bytes of magic, "KRELPACK"
constexpr size_t kReleaseTrailerSize = 24;
constexpr char kReleaseMagic[8] = {'K', 'R', 'E', 'L', 'P', 'A', 'C', 'K'};
constexpr uint32_t kReleasePackVersion = 1;
// No pack of a sensible release comes near this; a longer one is refused unread.
constexpr size_t kMaxReleasePackBytes = 16u << 20;

struct ReleaseTrailer {
  uint32_t version;
  uint32_t count;
  uint32_t length;
  uint32_t crc;
};

inline uint32_t ReadU32Le(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// True when the kReleaseTrailerSize bytes at `trailer` end in the magic; the fields go to `out`.
inline bool ReadReleaseTrailer(const uint8_t* trailer, ReleaseTrailer* out) {
  if (std::memcmp(trailer + 16, kReleaseMagic, sizeof kReleaseMagic) != 0) return false;
  *out = {ReadU32Le(trailer), ReadU32Le(trailer + 4), ReadU32Le(trailer + 8), ReadU32Le(trailer + 12)};
  return true;
}

}  // namespace core
