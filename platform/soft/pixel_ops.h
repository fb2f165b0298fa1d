// pixel_ops.h -- 8-bit-per-channel colour arithmetic of the software device: the /255 rounding,
// texture modulation and the three blend equations, four channels at a time in one 64-bit word.
#pragma once

#include <cstdint>

namespace soft {

// x / 255 rounded half up, exact for 0 <= x <= 65025 (255 * 255 gives 255, where x >> 8 gives 254).
constexpr uint32_t Round255(uint32_t x) {
  const uint32_t t = x + 128;
  return (t + (t >> 8)) >> 8;
}

// A8R8G8B8 spread to four 16-bit lanes 0x00AA00RR00GG00BB, so that each lane can hold a product of two
// channels (at most 65025) without touching its neighbour.
constexpr uint64_t kLaneLowBytes = 0x00FF00FF00FF00FFull;

constexpr uint64_t SpreadLanes(uint32_t argb) {
  uint64_t x = argb;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
  return (x | (x << 8)) & kLaneLowBytes;
}

constexpr uint32_t PackLanes(uint64_t lanes) {
  uint64_t x = (lanes | (lanes >> 8)) & 0x0000FFFF0000FFFFull;
  return static_cast<uint32_t>(x | (x >> 16));
}

// Round255 on each of the four lanes (each at most 65025).
constexpr uint64_t Round255Lanes(uint64_t lanes) {
  const uint64_t t = lanes + 0x0080008000800080ull;
  return ((t + ((t >> 8) & kLaneLowBytes)) >> 8) & kLaneLowBytes;
}

// Texture stage MODULATE: texel x diffuse per channel, alpha included.
inline uint32_t Modulate(uint32_t texel, uint32_t diffuse) {
  const uint64_t products = static_cast<uint64_t>((texel & 0xFF) * (diffuse & 0xFF)) |
                            static_cast<uint64_t>(((texel >> 8) & 0xFF) * ((diffuse >> 8) & 0xFF)) << 16 |
                            static_cast<uint64_t>(((texel >> 16) & 0xFF) * ((diffuse >> 16) & 0xFF)) << 32 |
                            static_cast<uint64_t>((texel >> 24) * (diffuse >> 24)) << 48;
  return PackLanes(Round255Lanes(products));
}

// The blend equations. Each is built once from the source colour, so that a source constant over a span
// (the untextured fade overlay) costs its multiplications once; Apply then combines with the destination.
// Destination alpha goes through the same factors as the colour.

// ONE/ZERO, or blending disabled.
struct ReplaceBlend {
  uint32_t src;
  explicit ReplaceBlend(uint32_t source) : src(source) {}
  static constexpr bool kSkipsTransparent = false;
  uint32_t Apply(uint32_t) const { return src; }
};

// SRCALPHA/INVSRCALPHA: round255(src * a + dst * (255 - a)).
struct AlphaBlend {
  uint64_t srcTerm;
  uint32_t inverseAlpha;
  explicit AlphaBlend(uint32_t source)
      : srcTerm(SpreadLanes(source) * (source >> 24)), inverseAlpha(255 - (source >> 24)) {}
  // Alpha 0 leaves the destination exactly as it was.
  static constexpr bool kSkipsTransparent = true;
  uint32_t Apply(uint32_t dst) const {
    return PackLanes(Round255Lanes(srcTerm + SpreadLanes(dst) * inverseAlpha));
  }
};

// SRCALPHA/ONE: min(255, dst + round255(src * a)).
struct AdditiveBlend {
  uint64_t srcTerm;
  explicit AdditiveBlend(uint32_t source) : srcTerm(Round255Lanes(SpreadLanes(source) * (source >> 24))) {}
  static constexpr bool kSkipsTransparent = true;
  uint32_t Apply(uint32_t dst) const {
    const uint64_t sum = srcTerm + SpreadLanes(dst);  // at most 510 a lane
    const uint64_t overflow = (sum >> 8) & 0x0001000100010001ull;
    return PackLanes((sum | overflow * 0xFF) & kLaneLowBytes);
  }
};

}  // namespace soft
