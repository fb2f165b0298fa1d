// pixel_lanes.h -- the colour arithmetic of the software device on the four channels of a pixel at
// once: /255 rounding, bilinear weighting, texture modulation and the blend equations. Each channel
// sits in a 16-bit lane (blue, green, red, alpha), wide enough for the product of two channels.
#pragma once

#include <cstdint>

// SOFT_PORTABLE_LANES forces the portable lanes (to check them on a machine with SSE2).
#if !defined(SOFT_PORTABLE_LANES) && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#include <emmintrin.h>
#define SOFT_HAVE_SSE2 1
#endif

namespace soft {

// x / 255 rounded half up, exact for 0 <= x <= 65025 (255 * 255 gives 255, where x >> 8 gives 254).
constexpr uint32_t Round255(uint32_t x) {
  const uint32_t t = x + 128;
  return (t + (t >> 8)) >> 8;
}

// The weights of a bilinear sample: fractions of 256 towards the right-hand and the lower texels.
struct BilinearTaps {
  uint32_t topLeft, topRight, bottomLeft, bottomRight;
  uint32_t fx, fy;
};

#if SOFT_HAVE_SSE2
// Round255 on eight 16-bit lanes, each at most 65025. With t = x + 128 (below 65536), (t + (t >> 8)) >> 8
// is (t * 257) >> 16: t + floor(t / 256) is an integer n, and n + frac(t / 256) < n + 1 never reaches
// the next multiple of 256 that n has not. One multiply-high instead of two shifts and an add.
// WebAssembly has no multiply-high: Emscripten's _mm_mulhi_epu16 widens, multiplies twice and
// shuffles, so there the two shifts and the add are cheaper (t + (t >> 8) stays below 65536).
inline __m128i Round255Lanes(__m128i x) {
  const __m128i t = _mm_add_epi16(x, _mm_set1_epi16(128));
#if defined(__wasm_simd128__)
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
#else
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
#endif
}
#endif

// Portable lanes: four 16-bit lanes in one 64-bit word.
class WordLanes {
 public:
  static WordLanes Spread(uint32_t argb) {
    uint64_t x = argb;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    return WordLanes((x | (x << 8)) & kLowBytes);
  }
  static WordLanes Splat(uint32_t value) { return WordLanes(value * 0x0001000100010001ull); }
  // Lanes must hold 0..255.
  uint32_t Pack() const {
    const uint64_t x = (v_ | (v_ >> 8)) & 0x0000FFFF0000FFFFull;
    return static_cast<uint32_t>(x | (x >> 16));
  }
  uint32_t Alpha() const { return static_cast<uint32_t>(v_ >> 48); }
  WordLanes BroadcastAlpha() const { return Splat(Alpha()); }

  friend WordLanes operator+(WordLanes a, WordLanes b) { return WordLanes(a.v_ + b.v_); }
  friend WordLanes operator-(WordLanes a, WordLanes b) { return WordLanes(a.v_ - b.v_); }  // no lane below 0
  // Each lane's product must stay below 65536.
  friend WordLanes operator*(WordLanes a, WordLanes b) {
    uint64_t product = 0;
    for (int shift = 0; shift < 64; shift += 16) {
      product |= ((a.v_ >> shift) & 0xFFFF) * ((b.v_ >> shift) & 0xFFFF) << shift;
    }
    return WordLanes(product);
  }
  // Round255 on each lane (each at most 65025).
  friend WordLanes Round255(WordLanes x) {
    const uint64_t t = x.v_ + 0x0080008000800080ull;
    return WordLanes(((t + ((t >> 8) & kLowBytes)) >> 8) & kLowBytes);
  }
  // min(255, lane) for lanes up to 510.
  friend WordLanes Min255(WordLanes x) {
    const uint64_t overflow = (x.v_ >> 8) & 0x0001000100010001ull;
    return WordLanes((x.v_ | overflow * 0xFF) & kLowBytes);
  }

  // Red and blue (or alpha and green) in two 32-bit lanes hold the whole weighted sum of four texels.
  static WordLanes Bilinear(const BilinearTaps& taps) {
    const uint32_t redBlue = BilinearPair(taps, 0), alphaGreen = BilinearPair(taps, 8);
    return Spread(redBlue | alphaGreen << 8);
  }

 private:
  static constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
  explicit WordLanes(uint64_t v) : v_(v) {}

  static uint64_t Pair(uint32_t argb, int shift) {
    const uint32_t x = argb >> shift;
    return (static_cast<uint64_t>(x & 0x00FF0000) << 16) | (x & 0xFF);
  }
  static uint32_t BilinearPair(const BilinearTaps& taps, int shift) {
    const uint64_t top = Pair(taps.topLeft, shift) * (256 - taps.fx) + Pair(taps.topRight, shift) * taps.fx;
    const uint64_t bottom =
        Pair(taps.bottomLeft, shift) * (256 - taps.fx) + Pair(taps.bottomRight, shift) * taps.fx;
    const uint64_t sum = top * (256 - taps.fy) + bottom * taps.fy;  // at most 255 * 65536 a lane
    const uint64_t rounded = ((sum + 0x0000800000008000ull) >> 16) & 0x000000FF000000FFull;
    return static_cast<uint32_t>(rounded | (rounded >> 16));
  }

  uint64_t v_;
};

#if SOFT_HAVE_SSE2
// SSE2 lanes: the low four 16-bit lanes of a vector register; the same results as WordLanes.
class SseLanes {
 public:
  static SseLanes Spread(uint32_t argb) {
    return SseLanes(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(argb)), _mm_setzero_si128()));
  }
  static SseLanes Splat(uint32_t value) { return SseLanes(_mm_set1_epi16(static_cast<short>(value))); }
  uint32_t Pack() const { return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v_, v_))); }
  uint32_t Alpha() const { return static_cast<uint32_t>(_mm_extract_epi16(v_, 3)); }
  SseLanes BroadcastAlpha() const { return SseLanes(_mm_shufflelo_epi16(v_, 0xFF)); }

  friend SseLanes operator+(SseLanes a, SseLanes b) { return SseLanes(_mm_add_epi16(a.v_, b.v_)); }
  friend SseLanes operator-(SseLanes a, SseLanes b) { return SseLanes(_mm_sub_epi16(a.v_, b.v_)); }
  friend SseLanes operator*(SseLanes a, SseLanes b) { return SseLanes(_mm_mullo_epi16(a.v_, b.v_)); }
  friend SseLanes Round255(SseLanes x) { return SseLanes(Round255Lanes(x.v_)); }
  friend SseLanes Min255(SseLanes x) { return SseLanes(_mm_min_epi16(x.v_, _mm_set1_epi16(255))); }

  static SseLanes Bilinear(const BilinearTaps& taps) {
    const __m128i zero = _mm_setzero_si128();
    // Across: both texels of a row side by side, each weighted; the halves added (at most 65280).
    const __m128i across = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - taps.fx)),
                                              _mm_set1_epi16(static_cast<short>(taps.fx)));
    const __m128i top = _mm_mullo_epi16(Row(taps.topLeft, taps.topRight, zero), across);
    const __m128i bottom = _mm_mullo_epi16(Row(taps.bottomLeft, taps.bottomRight, zero), across);
    const __m128i topSum = _mm_add_epi16(top, _mm_srli_si128(top, 8));
    const __m128i bottomSum = _mm_add_epi16(bottom, _mm_srli_si128(bottom, 8));
    // Down: top and bottom of each channel paired for a multiply-add, split into high and low bytes
    // so that both factors fit signed 16 bits.
    const __m128i pairs = _mm_unpacklo_epi16(topSum, bottomSum);
    const __m128i down = _mm_set1_epi32(static_cast<int>(taps.fy << 16 | (256 - taps.fy)));
    const __m128i high = _mm_madd_epi16(_mm_srli_epi16(pairs, 8), down);
    const __m128i low = _mm_madd_epi16(_mm_and_si128(pairs, _mm_set1_epi16(0xFF)), down);
    const __m128i sum = _mm_add_epi32(_mm_slli_epi32(high, 8), low);
    const __m128i rounded = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(0x8000)), 16);
    return SseLanes(_mm_packs_epi32(rounded, rounded));
  }

 private:
  explicit SseLanes(__m128i v) : v_(v) {}
  static __m128i Row(uint32_t left, uint32_t right, __m128i zero) {
    const __m128i both = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(left)),
                                            _mm_cvtsi32_si128(static_cast<int>(right)));
    return _mm_unpacklo_epi8(both, zero);
  }

  __m128i v_;
};
using PixelLanes = SseLanes;
#else
using PixelLanes = WordLanes;
#endif

// Texture stage MODULATE: texel x diffuse per channel, alpha included.
template <class Lanes>
Lanes Modulate(Lanes texel, Lanes diffuse) {
  return Round255(texel * diffuse);
}

// SRCALPHA/INVSRCALPHA: round255(src * a + dst * (255 - a)); the destination alpha takes the same factors.
template <class Lanes>
Lanes AlphaBlend(Lanes source, Lanes destination) {
  const Lanes alpha = source.BroadcastAlpha();
  return Round255(source * alpha + destination * (Lanes::Splat(255) - alpha));
}

// SRCALPHA/ONE: min(255, dst + round255(src * a)).
template <class Lanes>
Lanes AdditiveBlend(Lanes source, Lanes destination) {
  return Min255(destination + Round255(source * source.BroadcastAlpha()));
}

}  // namespace soft
