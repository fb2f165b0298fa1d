// span_functions.cpp -- the per-pixel work of the software device (sample, modulate, blend), compiled
// once for every combination of state so that no state is looked at inside a span.
#include "platform/soft/span_functions.h"

#include <cstddef>

#include "platform/soft/pixel_lanes.h"

// Four pixels a step where the machine has AVX2, chosen when the program starts.
#if SOFT_HAVE_SSE2 && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define SOFT_HAVE_AVX2 1
#endif

// The fetches sit in the innermost loop; a call there costs more than the fetch.
#if defined(__GNUC__)
#define SOFT_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define SOFT_ALWAYS_INLINE inline
#endif

namespace soft {
namespace {

// Texel coordinates are sampled with 8 fraction bits, rounded to nearest.
constexpr int kSampleFractionBits = 8;
constexpr int kSampleShift = kTexelFractionBits - kSampleFractionBits;
constexpr int kHalfTexel = 1 << (kSampleFractionBits - 1);

int SampleCoordinate(int64_t fixed) {
  return static_cast<int>((fixed + (int64_t{1} << (kSampleShift - 1))) >> kSampleShift);
}

int ClampIndex(int index, int size) { return index < 0 ? 0 : (index >= size ? size - 1 : index); }

// POINT: texel floor(u * W), clamped to the texture.
SOFT_ALWAYS_INLINE uint32_t FetchPoint(const SpanTexture& texture, int64_t s, int64_t t) {
  const int x = ClampIndex(SampleCoordinate(s) >> kSampleFractionBits, texture.width);
  const int y = ClampIndex(SampleCoordinate(t) >> kSampleFractionBits, texture.height);
  return texture.texels[y * texture.pitch + x];
}

// LINEAR: the four texels around (u * W - 0.5, v * H - 0.5), each tap clamped on its own (CLAMP
// addressing), with the 8-bit fractions as weights.
SOFT_ALWAYS_INLINE BilinearTaps FetchLinear(const SpanTexture& texture, int64_t s, int64_t t) {
  const int sx = SampleCoordinate(s) - kHalfTexel;
  const int sy = SampleCoordinate(t) - kHalfTexel;
  const int x0 = ClampIndex(sx >> kSampleFractionBits, texture.width);
  const int x1 = ClampIndex((sx >> kSampleFractionBits) + 1, texture.width);
  const uint32_t* top =
      texture.texels + ClampIndex(sy >> kSampleFractionBits, texture.height) * texture.pitch;
  const uint32_t* bottom =
      texture.texels + ClampIndex((sy >> kSampleFractionBits) + 1, texture.height) * texture.pitch;
  return {top[x0],
          top[x1],
          bottom[x0],
          bottom[x1],
          static_cast<uint32_t>(sx & 0xFF),
          static_cast<uint32_t>(sy & 0xFF)};
}

uint32_t ColourChannel(int64_t fixed) {
  const int64_t value = (fixed + (int64_t{1} << (kColourFractionBits - 1))) >> kColourFractionBits;
  return static_cast<uint32_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// One pixel at a time, on any lanes: with WordLanes the portable reference, with SseLanes the
// fallback for Gouraud-shaded spans. Pixels whose source alpha is 0 are skipped where the blend would
// leave them unchanged, and opaque ones are written straight where the blend would give the source:
// both exact shortcuts.
template <class Lanes, Sampling kSampling, Blending kBlending, bool kGouraud>
void PerPixelSpan(uint32_t* pixels, int count, const SpanTexture& texture, const SpanAttributes& start) {
  constexpr bool kSkipsTransparent = kBlending != Blending::kReplace;
  const Lanes constantDiffuse = Lanes::Spread(start.diffuse);
  int64_t colour[4] = {start.colour[0], start.colour[1], start.colour[2], start.colour[3]};
  int64_t s = start.s, t = start.t;
  for (int i = 0; i < count; ++i, s += start.ds, t += start.dt) {
    Lanes diffuse = constantDiffuse;
    if constexpr (kGouraud) {
      diffuse = Lanes::Spread(ColourChannel(colour[0]) | ColourChannel(colour[1]) << 8 |
                              ColourChannel(colour[2]) << 16 | ColourChannel(colour[3]) << 24);
      for (int c = 0; c < 4; ++c) colour[c] += start.dcolour[c];
    }

    Lanes source = diffuse;
    if constexpr (kSampling == Sampling::kPoint) {
      const uint32_t texel = FetchPoint(texture, s, t);
      if (kSkipsTransparent && (texel >> 24) == 0) continue;
      source = Modulate(Lanes::Spread(texel), diffuse);
    } else if constexpr (kSampling == Sampling::kLinear) {
      const BilinearTaps taps = FetchLinear(texture, s, t);
      if (kSkipsTransparent &&
          ((taps.topLeft | taps.topRight | taps.bottomLeft | taps.bottomRight) >> 24) == 0) {
        continue;
      }
      source = Modulate(Lanes::Bilinear(taps), diffuse);
    }

    if constexpr (kBlending == Blending::kReplace) {
      pixels[i] = source.Pack();
    } else {
      const uint32_t alpha = source.Alpha();
      if (alpha == 0) continue;
      if (kBlending == Blending::kAlpha && alpha == 255) {
        pixels[i] = source.Pack();
      } else if (kBlending == Blending::kAlpha) {
        pixels[i] = AlphaBlend(source, Lanes::Spread(pixels[i])).Pack();
      } else {
        pixels[i] = AdditiveBlend(source, Lanes::Spread(pixels[i])).Pack();
      }
    }
  }
}

#if SOFT_HAVE_SSE2
// SSE2 spans: two pixels a step in the eight 16-bit lanes of a register (the first pixel low), by
// the same equations as pixel_lanes.h. They do not branch on alpha: an alpha of 0 or 255 gives the
// destination or the source through the equations themselves, so the reference's shortcuts are only
// kept where they save work (a pair of pixels whose taps are all transparent).

SOFT_ALWAYS_INLINE __m128i Spread2(uint32_t argb) {
  return _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(argb)), _mm_setzero_si128());
}

SOFT_ALWAYS_INLINE __m128i Round255x8(__m128i x) { return Round255Lanes(x); }

template <Blending kBlending>
SOFT_ALWAYS_INLINE __m128i Blend2(__m128i source, __m128i destination) {
  if constexpr (kBlending == Blending::kReplace) {
    return source;
  } else {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
    if constexpr (kBlending == Blending::kAlpha) {
      const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
      return Round255x8(_mm_add_epi16(_mm_mullo_epi16(source, alpha), _mm_mullo_epi16(destination, inverse)));
    } else {
      return _mm_min_epi16(_mm_add_epi16(destination, Round255x8(_mm_mullo_epi16(source, alpha))),
                           _mm_set1_epi16(255));
    }
  }
}

// Blends the two source pixels in `source` over pixels[0] and pixels[1].
template <Blending kBlending>
SOFT_ALWAYS_INLINE void Store2(uint32_t* pixels, __m128i source) {
  __m128i out = source;
  if constexpr (kBlending != Blending::kReplace) {
    const __m128i destination =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels)), _mm_setzero_si128());
    out = Blend2<kBlending>(source, destination);
  }
  _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels), _mm_packus_epi16(out, out));
}

// The same for the low pixel of `source` alone.
template <Blending kBlending>
SOFT_ALWAYS_INLINE void Store1(uint32_t* pixel, __m128i source) {
  __m128i out = source;
  if constexpr (kBlending != Blending::kReplace) {
    const __m128i destination =
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(*pixel)), _mm_setzero_si128());
    out = Blend2<kBlending>(source, destination);
  }
  *pixel = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(out, out)));
}

// The four taps of a bilinear sample as two rows of two texels (left texel low), with the weights.
struct LinearRows {
  __m128i top, bottom;
  int fx, fy;
};

// Inside the texture, (SampleCoordinate(s) - kHalfTexel) in one step: its index is bits 32 and up of
// s + kTapBias, its fraction bits 24 to 31.
constexpr int64_t kTapBias = (int64_t{1} << (kSampleShift - 1)) - (int64_t{kHalfTexel} << kSampleShift);

// With kClamp each tap is clamped to the texture on its own, as FetchLinear does; without, the caller
// knows that all four lie inside and each row is one 8-byte load.
template <bool kClamp>
SOFT_ALWAYS_INLINE LinearRows FetchLinearRows(const SpanTexture& texture, int64_t s, int64_t t) {
  LinearRows rows;
  int x, y;
  if constexpr (kClamp) {
    const int sx = SampleCoordinate(s) - kHalfTexel;
    const int sy = SampleCoordinate(t) - kHalfTexel;
    x = sx >> kSampleFractionBits;
    y = sy >> kSampleFractionBits;
    rows.fx = sx & 0xFF;
    rows.fy = sy & 0xFF;
  } else {
    const int64_t u = s + kTapBias, v = t + kTapBias;
    x = static_cast<int>(u >> kTexelFractionBits);
    y = static_cast<int>(v >> kTexelFractionBits);
    rows.fx = static_cast<int>(static_cast<uint32_t>(u) >> kSampleShift);
    rows.fy = static_cast<int>(static_cast<uint32_t>(v) >> kSampleShift);
  }
  if constexpr (kClamp) {
    const int x0 = ClampIndex(x, texture.width), x1 = ClampIndex(x + 1, texture.width);
    const uint32_t* top =
        texture.texels + static_cast<ptrdiff_t>(ClampIndex(y, texture.height)) * texture.pitch;
    const uint32_t* bottom =
        texture.texels + static_cast<ptrdiff_t>(ClampIndex(y + 1, texture.height)) * texture.pitch;
    rows.top = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(top[x0])),
                                  _mm_cvtsi32_si128(static_cast<int>(top[x1])));
    rows.bottom = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(bottom[x0])),
                                     _mm_cvtsi32_si128(static_cast<int>(bottom[x1])));
  } else {
    const uint32_t* top = texture.texels + static_cast<ptrdiff_t>(y) * texture.pitch + x;
    rows.top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top));
    rows.bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + texture.pitch));
  }
  return rows;
}

// True when no tap of a or b has any alpha: their pixels cannot change under a blend.
SOFT_ALWAYS_INLINE bool AllTransparent(const LinearRows& a, const LinearRows& b) {
  const __m128i any = _mm_or_si128(_mm_or_si128(a.top, a.bottom), _mm_or_si128(b.top, b.bottom));
  const __m128i alpha = _mm_and_si128(any, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
  return (_mm_movemask_epi8(_mm_cmpeq_epi8(alpha, _mm_setzero_si128())) & 0xFF) == 0xFF;
}

// [a a a a b b b b] in 16-bit lanes.
SOFT_ALWAYS_INLINE __m128i Broadcast4(int a, int b) {
  const __m128i both = _mm_cvtsi32_si128(a | b << 16);
  const __m128i pairs = _mm_unpacklo_epi16(both, both);
  return _mm_unpacklo_epi32(pairs, pairs);
}

// Bilinear samples a (low) and b (high): the same exact round(sum / 65536) of the weighted taps as
// SseLanes::Bilinear, in 16-bit lanes throughout. Across a row, TL * 256 + (TR - TL) * fx is the
// row's weighted pair (at most 65280, so exact modulo 2^16). Down, that value is split into its high
// and low bytes h and l, each interpolated the same way (H, L at most 65280); the sum is 256 * H + L,
// and (256 * H + L + 32768) >> 16 = (H + (L >> 8) + 128) >> 8, which stays below 65536.
SOFT_ALWAYS_INLINE __m128i Bilinear2(const LinearRows& a, const LinearRows& b) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i fx = Broadcast4(a.fx, b.fx), fy = Broadcast4(a.fy, b.fy);
  auto across = [&](__m128i rowA, __m128i rowB) {
    const __m128i texels = _mm_unpacklo_epi32(rowA, rowB);  // left a, left b, right a, right b
    const __m128i left = _mm_unpacklo_epi8(texels, zero), right = _mm_unpackhi_epi8(texels, zero);
    return _mm_add_epi16(_mm_slli_epi16(left, 8), _mm_mullo_epi16(_mm_sub_epi16(right, left), fx));
  };
  const __m128i top = across(a.top, b.top), bottom = across(a.bottom, b.bottom);
  const __m128i lowBytes = _mm_set1_epi16(0xFF);
  auto down = [&](__m128i upper, __m128i lower) {
    return _mm_add_epi16(_mm_slli_epi16(upper, 8), _mm_mullo_epi16(_mm_sub_epi16(lower, upper), fy));
  };
  const __m128i high = down(_mm_srli_epi16(top, 8), _mm_srli_epi16(bottom, 8));
  const __m128i low = down(_mm_and_si128(top, lowBytes), _mm_and_si128(bottom, lowBytes));
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(high, _mm_srli_epi16(low, 8)), _mm_set1_epi16(128)), 8);
}

template <bool kClamp>
SOFT_ALWAYS_INLINE uint32_t FetchPointTexel(const SpanTexture& texture, int64_t s, int64_t t) {
  int x = SampleCoordinate(s) >> kSampleFractionBits;
  int y = SampleCoordinate(t) >> kSampleFractionBits;
  if constexpr (kClamp) {
    x = ClampIndex(x, texture.width);
    y = ClampIndex(y, texture.height);
  }
  return texture.texels[static_cast<ptrdiff_t>(y) * texture.pitch + x];
}

// Pixels [from, to) of a span whose coordinates at `from` are s, t.
template <Sampling kSampling, Blending kBlending, bool kClamp>
SOFT_ALWAYS_INLINE void TexturedRun(uint32_t* pixels, int from, int to, const SpanTexture& texture, int64_t s,
                                    int64_t t, int64_t ds, int64_t dt, __m128i diffuse) {
  constexpr bool kSkipsTransparent = kBlending != Blending::kReplace;
  const __m128i zero = _mm_setzero_si128();
  int i = from;
  for (; i + 2 <= to; i += 2, s += 2 * ds, t += 2 * dt) {
    __m128i texels;
    if constexpr (kSampling == Sampling::kLinear) {
      const LinearRows a = FetchLinearRows<kClamp>(texture, s, t);
      const LinearRows b = FetchLinearRows<kClamp>(texture, s + ds, t + dt);
      if (kSkipsTransparent && AllTransparent(a, b)) continue;
      texels = Bilinear2(a, b);
    } else {
      const uint32_t a = FetchPointTexel<kClamp>(texture, s, t);
      const uint32_t b = FetchPointTexel<kClamp>(texture, s + ds, t + dt);
      if (kSkipsTransparent && ((a | b) >> 24) == 0) continue;
      texels = _mm_unpacklo_epi8(
          _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b))),
          zero);
    }
    Store2<kBlending>(pixels + i, Round255x8(_mm_mullo_epi16(texels, diffuse)));
  }
  if (i < to) {
    __m128i texels;
    if constexpr (kSampling == Sampling::kLinear) {
      const LinearRows a = FetchLinearRows<kClamp>(texture, s, t);
      if (kSkipsTransparent && AllTransparent(a, a)) return;
      texels = Bilinear2(a, a);
    } else {
      const uint32_t a = FetchPointTexel<kClamp>(texture, s, t);
      if (kSkipsTransparent && (a >> 24) == 0) return;
      texels = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)), zero);
    }
    Store1<kBlending>(pixels + i, Round255x8(_mm_mullo_epi16(texels, diffuse)));
  }
}

// Pixels [from, to) of a span along one texture row (dt = 0) whose tap columns need no clamping:
// the rows read (each clamped on its own, as the reference does) and the weight between them are the
// same for every pixel.
template <Sampling kSampling, Blending kBlending>
SOFT_ALWAYS_INLINE void RowRun(uint32_t* pixels, int from, int to, const SpanTexture& texture, int64_t s,
                               int64_t t, int64_t ds, __m128i diffuse) {
  constexpr bool kSkipsTransparent = kBlending != Blending::kReplace;
  const ptrdiff_t pitch = texture.pitch;
  if constexpr (kSampling == Sampling::kPoint) {
    const uint32_t* row =
        texture.texels + ClampIndex(SampleCoordinate(t) >> kSampleFractionBits, texture.height) * pitch;
    const __m128i zero = _mm_setzero_si128();
    auto texel = [&](int64_t u) { return row[SampleCoordinate(u) >> kSampleFractionBits]; };
    int i = from;
    for (; i + 2 <= to; i += 2, s += 2 * ds) {
      const uint32_t a = texel(s), b = texel(s + ds);
      if (kSkipsTransparent && ((a | b) >> 24) == 0) continue;
      const __m128i texels = _mm_unpacklo_epi8(
          _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b))),
          zero);
      Store2<kBlending>(pixels + i, Round255x8(_mm_mullo_epi16(texels, diffuse)));
    }
    if (i < to) {
      const uint32_t a = texel(s);
      if (kSkipsTransparent && (a >> 24) == 0) return;
      const __m128i texels = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)), zero);
      Store1<kBlending>(pixels + i, Round255x8(_mm_mullo_epi16(texels, diffuse)));
    }
  } else {
    const int sy = SampleCoordinate(t) - kHalfTexel;
    const int y = sy >> kSampleFractionBits;
    const uint32_t* top = texture.texels + ClampIndex(y, texture.height) * pitch;
    const uint32_t* bottom = texture.texels + ClampIndex(y + 1, texture.height) * pitch;
    LinearRows a, b;
    a.fy = b.fy = sy & 0xFF;
    auto fetch = [&](int64_t u, LinearRows* rows) {
      const ptrdiff_t x = static_cast<ptrdiff_t>(u >> kTexelFractionBits);
      rows->top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + x));
      rows->bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + x));
      rows->fx = static_cast<int>(static_cast<uint32_t>(u) >> kSampleShift);
    };
    int64_t u = s + kTapBias;
    int i = from;
    for (; i + 2 <= to; i += 2, u += 2 * ds) {
      fetch(u, &a);
      fetch(u + ds, &b);
      if (kSkipsTransparent && AllTransparent(a, b)) continue;
      Store2<kBlending>(pixels + i, Round255x8(_mm_mullo_epi16(Bilinear2(a, b), diffuse)));
    }
    if (i < to) {
      fetch(u, &a);
      if (kSkipsTransparent && AllTransparent(a, a)) return;
      Store1<kBlending>(pixels + i, Round255x8(_mm_mullo_epi16(Bilinear2(a, a), diffuse)));
    }
  }
}

#if SOFT_HAVE_AVX2
// AVX2 spans: four pixels a step, the same equations as the SSE2 ones on two 128-bit halves (each
// instruction works within its half, so each half is exactly the SSE2 register of two pixels).
#define SOFT_WIDE __attribute__((target("avx2")))

// Round255Lanes on sixteen lanes.
SOFT_WIDE SOFT_ALWAYS_INLINE __m256i WideRound255(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

template <Blending kBlending>
SOFT_WIDE SOFT_ALWAYS_INLINE __m256i WideBlend(__m256i source, __m256i destination) {
  const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(source, 0xFF), 0xFF);
  if constexpr (kBlending == Blending::kAlpha) {
    const __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
    return WideRound255(
        _mm256_add_epi16(_mm256_mullo_epi16(source, alpha), _mm256_mullo_epi16(destination, inverse)));
  } else {
    return _mm256_min_epi16(_mm256_add_epi16(destination, WideRound255(_mm256_mullo_epi16(source, alpha))),
                            _mm256_set1_epi16(255));
  }
}

// a * 256 + (b - a) * weight in each 16-bit lane (exact modulo 2^16, as in Bilinear2).
SOFT_WIDE SOFT_ALWAYS_INLINE __m256i WideLerp(__m256i a, __m256i b, __m256i weight) {
  return _mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), weight));
}

// The texel pairs of four pixels' taps in one texture row, weighted across: Bilinear2's `across`.
SOFT_WIDE SOFT_ALWAYS_INLINE __m256i WideAcross(const __m128i pairs[4], __m256i weights) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i texels =
      _mm256_set_m128i(_mm_unpacklo_epi32(pairs[2], pairs[3]), _mm_unpacklo_epi32(pairs[0], pairs[1]));
  return WideLerp(_mm256_unpacklo_epi8(texels, zero), _mm256_unpackhi_epi8(texels, zero), weights);
}

// The blend of four bilinear samples (a, b low; c, d high) over pixels[0..3].
template <Blending kBlending>
SOFT_WIDE SOFT_ALWAYS_INLINE void WideStore4(uint32_t* pixels, __m256i sample, __m256i diffuse) {
  const __m256i source = WideRound255(_mm256_mullo_epi16(sample, diffuse));
  __m128i* out = reinterpret_cast<__m128i*>(pixels);
  const __m256i blended = WideBlend<kBlending>(source, _mm256_cvtepu8_epi16(_mm_loadu_si128(out)));
  const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(blended, blended), 0x08);
  _mm_storeu_si128(out, _mm256_castsi256_si128(packed));
}

// (high + (low >> 8) + 128) >> 8: the rounded sum of the weighted taps from its two byte halves.
SOFT_WIDE SOFT_ALWAYS_INLINE __m256i WideJoin(__m256i high, __m256i low) {
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(high, _mm256_srli_epi16(low, 8)), _mm256_set1_epi16(128)), 8);
}

// The weights across of four pixels at u, u + ds, u + 2 ds, u + 3 ds (the four 64-bit lanes of
// `positions`): bits 24 to 31 of each, spread as [w0 x4, w1 x4 | w2 x4, w3 x4] in 16-bit lanes,
// which is what Broadcast4 makes of them one by one.
SOFT_WIDE SOFT_ALWAYS_INLINE __m256i WideAcrossWeights(__m256i positions) {
  static_assert(kSampleShift == 24, "the weight is byte 3 of a position");
  const __m256i pick = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 11, -1, 11, -1, 11, -1, 11, -1,  //
                                        3, -1, 3, -1, 3, -1, 3, -1, 11, -1, 11, -1, 11, -1, 11, -1);
  return _mm256_shuffle_epi8(positions, pick);
}

// The positions of pixels 0..3 from u: [u, u + ds, u + 2 ds, u + 3 ds].
SOFT_WIDE SOFT_ALWAYS_INLINE __m256i WidePositions(int64_t u, int64_t ds) {
  return _mm256_add_epi64(_mm256_set1_epi64x(u), _mm256_setr_epi64x(0, ds, 2 * ds, 3 * ds));
}

// The texel columns a separable row run may weigh down at once (8 bytes each on the stack).
constexpr int kMaxDownColumns = 1024;

// A bilinear row run done in two passes, for long spans: the two texture rows are weighed down once
// per texel column (top * 256 + (bottom - top) * fy, at most 65280, exact in 16 bits), then each
// pixel weighs its two columns across. The four-tap sum is the same integer as across-then-down, so
// the split into byte halves and the rounding give the same sample. False when the span's columns
// are too many to hold; otherwise the pixel up to which it has drawn (the rest is fewer than four).
template <Blending kBlending>
SOFT_WIDE int WideSeparableRowRun(uint32_t* pixels, int from, int to, const uint32_t* top,
                                  const uint32_t* bottom, int fy, int64_t u, int64_t ds, __m256i diffuse) {
  const int64_t last = u + (to - 1 - from) * ds;
  const ptrdiff_t low = static_cast<ptrdiff_t>((ds >= 0 ? u : last) >> kTexelFractionBits);
  const ptrdiff_t high = static_cast<ptrdiff_t>((ds >= 0 ? last : u) >> kTexelFractionBits) + 1;
  if (high - low + 1 > kMaxDownColumns) return -1;
  alignas(32) uint16_t down[kMaxDownColumns * 4 + 16];
  const __m256i weight = _mm256_set1_epi16(static_cast<short>(fy));
  ptrdiff_t column = low;
  for (; column + 4 <= high + 1; column += 4) {
    const __m256i upper =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + column)));
    const __m256i lower =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + column)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(down + 4 * (column - low)),
                        WideLerp(upper, lower, weight));
  }
  for (; column <= high; ++column) {
    for (int channel = 0; channel < 4; ++channel) {
      const int a = (top[column] >> (8 * channel)) & 0xFF, b = (bottom[column] >> (8 * channel)) & 0xFF;
      down[4 * (column - low) + channel] = static_cast<uint16_t>(a * 256 + (b - a) * fy);
    }
  }
  const __m256i lowBytes = _mm256_set1_epi16(0xFF);
  const __m256i alphaLanes = _mm256_set1_epi64x(static_cast<int64_t>(0xFFFF000000000000ull));
  __m256i positions = WidePositions(u, ds);
  const __m256i step = _mm256_set1_epi64x(4 * ds);
  int i = from;
  for (; i + 4 <= to; i += 4, u += 4 * ds, positions = _mm256_add_epi64(positions, step)) {
    __m128i pairs[4];
    for (int n = 0; n < 4; ++n) {
      const int64_t at = u + n * ds;
      const ptrdiff_t x = static_cast<ptrdiff_t>(at >> kTexelFractionBits) - low;
      pairs[n] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(down + 4 * x));  // columns x and x + 1
    }
    const __m256i ac = _mm256_set_m128i(pairs[2], pairs[0]), bd = _mm256_set_m128i(pairs[3], pairs[1]);
    const __m256i left = _mm256_unpacklo_epi64(ac, bd), right = _mm256_unpackhi_epi64(ac, bd);
    // No alpha in either column of any of the four: their sources are transparent.
    if (_mm256_testz_si256(_mm256_or_si256(left, right), alphaLanes)) continue;
    const __m256i weights = WideAcrossWeights(positions);
    const __m256i high16 = WideLerp(_mm256_srli_epi16(left, 8), _mm256_srli_epi16(right, 8), weights);
    const __m256i low16 =
        WideLerp(_mm256_and_si256(left, lowBytes), _mm256_and_si256(right, lowBytes), weights);
    WideStore4<kBlending>(pixels + i, WideJoin(high16, low16), diffuse);
  }
  return i;
}

// RowRun for bilinear blends, four pixels a step; the last few go to the two-pixel steps.
template <Blending kBlending>
SOFT_WIDE __attribute__((noinline)) void WideLinearRowRun(uint32_t* pixels, int from, int to,
                                                          const SpanTexture& texture, int64_t s, int64_t t,
                                                          int64_t ds, uint32_t diffuseArgb) {
  static_assert(kBlending != Blending::kReplace, "blends only");
  const ptrdiff_t pitch = texture.pitch;
  const int sy = SampleCoordinate(t) - kHalfTexel;
  const int y = sy >> kSampleFractionBits;
  const uint32_t* top = texture.texels + ClampIndex(y, texture.height) * pitch;
  const uint32_t* bottom = texture.texels + ClampIndex(y + 1, texture.height) * pitch;
  const __m256i diffuse = _mm256_broadcastsi128_si256(Spread2(diffuseArgb));
  int i = from;
  // Long spans (the logo) weigh each texel column down once; short ones (balls) take the taps directly.
  if (to - from >= 16) {
    const int done =
        WideSeparableRowRun<kBlending>(pixels, from, to, top, bottom, sy & 0xFF, s + kTapBias, ds, diffuse);
    if (done >= 0) i = done;
  }
  const __m256i fy = _mm256_set1_epi16(static_cast<short>(sy & 0xFF));
  const __m256i lowBytes = _mm256_set1_epi16(0xFF);
  const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int64_t u = s + kTapBias + (i - from) * ds;
  __m256i positions = WidePositions(u, ds);
  const __m256i step = _mm256_set1_epi64x(4 * ds);
  for (; i + 4 <= to; i += 4, u += 4 * ds, positions = _mm256_add_epi64(positions, step)) {
    __m128i upper[4], lower[4];
    for (int n = 0; n < 4; ++n) {
      const ptrdiff_t x = static_cast<ptrdiff_t>((u + n * ds) >> kTexelFractionBits);
      upper[n] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + x));
      lower[n] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + x));
    }
    // Four pixels whose taps are all transparent leave the pixels as they are.
    const __m128i any = _mm_or_si128(
        _mm_or_si128(_mm_unpacklo_epi64(upper[0], upper[1]), _mm_unpacklo_epi64(upper[2], upper[3])),
        _mm_or_si128(_mm_unpacklo_epi64(lower[0], lower[1]), _mm_unpacklo_epi64(lower[2], lower[3])));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(any, alphaBytes), _mm_setzero_si128())) == 0xFFFF)
      continue;
    const __m256i weights = WideAcrossWeights(positions);
    const __m256i upperSum = WideAcross(upper, weights), lowerSum = WideAcross(lower, weights);
    const __m256i high = WideLerp(_mm256_srli_epi16(upperSum, 8), _mm256_srli_epi16(lowerSum, 8), fy);
    const __m256i low =
        WideLerp(_mm256_and_si256(upperSum, lowBytes), _mm256_and_si256(lowerSum, lowBytes), fy);
    WideStore4<kBlending>(pixels + i, WideJoin(high, low), diffuse);
  }
  if (i < to) {
    RowRun<Sampling::kLinear, kBlending>(pixels, i, to, texture, s + (i - from) * ds, t, ds,
                                         Spread2(diffuseArgb));
  }
}

// The blend of one constant source over a span, eight pixels a step; returns the pixels done.
template <Blending kBlending>
SOFT_WIDE __attribute__((noinline)) int WideFlatBlend(uint32_t* pixels, int count, uint32_t colour) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i source = _mm256_broadcastsi128_si256(Spread2(colour));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    __m256i* out = reinterpret_cast<__m256i*>(pixels + i);
    const __m256i eight = _mm256_loadu_si256(out);
    const __m256i low = WideBlend<kBlending>(source, _mm256_unpacklo_epi8(eight, zero));
    const __m256i high = WideBlend<kBlending>(source, _mm256_unpackhi_epi8(eight, zero));
    _mm256_storeu_si256(out, _mm256_packus_epi16(low, high));
  }
  return i;
}
#undef SOFT_WIDE
#endif  // SOFT_HAVE_AVX2

// The first i in [0, count] where `reached(i)` holds; `reached` turns from false to true once along the span.
template <class Predicate>
int FirstReached(int count, Predicate reached) {
  int low = 0, high = count;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (reached(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// The pixels [*from, *to) of a span along whose one axis every tap index lies in 0..highest. The index
// is monotonic along the span, so they are one run.
void InsideRun(int64_t start, int64_t step, int count, int offset, int highest, int* from, int* to) {
  auto index = [&](int i) {
    const int64_t sample = (start + i * step + (int64_t{1} << (kSampleShift - 1))) >> kSampleShift;
    return (sample - offset) >> kSampleFractionBits;
  };
  // Most spans lie inside from end to end; short ones are not worth the search.
  const int64_t first = index(0), last = index(count - 1);
  if (first >= 0 && first <= highest && last >= 0 && last <= highest) {
    *from = 0;
    *to = count;
    return;
  }
  if (count <= 8) {
    *from = *to = 0;
    return;
  }
  if (step >= 0) {
    *from = FirstReached(count, [&](int i) { return index(i) >= 0; });
    *to = FirstReached(count, [&](int i) { return index(i) > highest; });
  } else {
    *from = FirstReached(count, [&](int i) { return index(i) <= highest; });
    *to = FirstReached(count, [&](int i) { return index(i) < 0; });
  }
  if (*to < *from) *to = *from;
}

// Coordinates this large are left to the stepping loop alone (with every tap clamped): within these
// bounds s + i * ds is exact and the sample coordinates fit an int for every pixel of a span.
bool WithinSearchRange(const SpanAttributes& start) {
  constexpr int64_t kMaxStart = int64_t{1} << 53, kMaxStep = int64_t{1} << 42;
  return start.s <= kMaxStart && start.s >= -kMaxStart && start.t <= kMaxStart && start.t >= -kMaxStart &&
         start.ds <= kMaxStep && start.ds >= -kMaxStep && start.dt <= kMaxStep && start.dt >= -kMaxStep;
}

// Linear taps reach one texel right and down of their index; point taps only their own.
template <Sampling kSampling>
constexpr int kTapOffset = kSampling == Sampling::kLinear ? kHalfTexel : 0;
template <Sampling kSampling>
constexpr int kTapReach = kSampling == Sampling::kLinear ? 1 : 0;

// The run of pixels [*from, *to) of a span starting at s, t whose taps need no clamping.
template <Sampling kSampling>
void ClampFreeRun(const SpanTexture& texture, int64_t s, int64_t t, int64_t ds, int64_t dt, int count,
                  int* from, int* to) {
  int xFrom, xTo, yFrom, yTo;
  InsideRun(s, ds, count, kTapOffset<kSampling>, texture.width - 1 - kTapReach<kSampling>, &xFrom, &xTo);
  InsideRun(t, dt, count, kTapOffset<kSampling>, texture.height - 1 - kTapReach<kSampling>, &yFrom, &yTo);
  *from = xFrom > yFrom ? xFrom : yFrom;
  *to = xTo < yTo ? xTo : yTo;
  if (*to < *from) *from = *to = 0;
}

// For a span along one texture row (dt = 0): the run [*first, *last) outside which every tap lies left
// or right of the visible texels of the rows it reads. False when no pixel can show.
template <Sampling kSampling>
bool VisibleRun(const SpanTexture& texture, const SpanAttributes& start, int count, int* first, int* last) {
  const int64_t half = int64_t{1} << (kSampleShift - 1);
  const int y =
      static_cast<int>((((start.t + half) >> kSampleShift) - kTapOffset<kSampling>) >> kSampleFractionBits);
  const RowExtent& upper = texture.rows[ClampIndex(y, texture.height)];
  const RowExtent& lower = texture.rows[ClampIndex(y + kTapReach<kSampling>, texture.height)];
  const int low = upper.first < lower.first ? upper.first : lower.first;
  const int high = upper.last > lower.last ? upper.last : lower.last;
  if (low > high) return false;
  auto column = [&](int i) {
    return static_cast<int>((((start.s + i * start.ds + half) >> kSampleShift) - kTapOffset<kSampling>) >>
                            kSampleFractionBits);
  };
  auto leftOfVisible = [&](int i) {
    return ClampIndex(column(i) + kTapReach<kSampling>, texture.width) < low;
  };
  auto rightOfVisible = [&](int i) { return ClampIndex(column(i), texture.width) > high; };
  if (start.ds >= 0) {
    *first = FirstReached(count, [&](int i) { return !leftOfVisible(i); });
    *last = FirstReached(count, rightOfVisible);
  } else {
    *first = FirstReached(count, [&](int i) { return !rightOfVisible(i); });
    *last = FirstReached(count, leftOfVisible);
  }
  return *first < *last;
}

// Pixels [from, to) of a row span whose tap columns need no clamping, four a step where that is wanted.
template <Sampling kSampling, Blending kBlending, bool kWide>
SOFT_ALWAYS_INLINE void ChosenRowRun(uint32_t* pixels, int from, int to, const SpanTexture& texture,
                                     int64_t s, int64_t t, int64_t ds, uint32_t diffuse) {
#if SOFT_HAVE_AVX2
  if constexpr (kWide && kSampling == Sampling::kLinear && kBlending != Blending::kReplace) {
    if (to - from >= 8) {
      WideLinearRowRun<kBlending>(pixels, from, to, texture, s, t, ds, diffuse);
      return;
    }
  }
#endif
  RowRun<kSampling, kBlending>(pixels, from, to, texture, s, t, ds, Spread2(diffuse));
}

template <Sampling kSampling, Blending kBlending, bool kWide>
void FastTexturedSpan(uint32_t* pixels, int count, const SpanTexture& texture, const SpanAttributes& start) {
  // A diffuse alpha of 0 leaves every source alpha 0: a blend changes nothing.
  if (kBlending != Blending::kReplace && (start.diffuse >> 24) == 0) return;
  const __m128i diffuse = Spread2(start.diffuse);
  if (!WithinSearchRange(start)) {
    TexturedRun<kSampling, kBlending, true>(pixels, 0, count, texture, start.s, start.t, start.ds, start.dt,
                                            diffuse);
    return;
  }
  int first = 0, last = count;
  // Short spans (glyphs) cost less drawn than searched.
  if (kBlending != Blending::kReplace && count > 16 && start.dt == 0 && texture.rows != nullptr &&
      !VisibleRun<kSampling>(texture, start, count, &first, &last)) {
    return;
  }
  // The rasterizer vouches for the whole triangle: no search for where clamping is needed.
  if (start.columnsInside && start.dt == 0) {
    ChosenRowRun<kSampling, kBlending, kWide>(pixels, first, last, texture, start.s + first * start.ds,
                                              start.t, start.ds, start.diffuse);
    return;
  }
  if (start.columnsInside && start.rowsInside) {
    TexturedRun<kSampling, kBlending, false>(pixels, first, last, texture, start.s + first * start.ds,
                                             start.t + first * start.dt, start.ds, start.dt, diffuse);
    return;
  }
  const int64_t s = start.s + first * start.ds, t = start.t + first * start.dt;
  int from = 0, to = 0;
  ClampFreeRun<kSampling>(texture, s, t, start.ds, start.dt, last - first, &from, &to);
  from += first;
  to += first;
  TexturedRun<kSampling, kBlending, true>(pixels, first, from, texture, s, t, start.ds, start.dt, diffuse);
  if (start.dt == 0) {
    ChosenRowRun<kSampling, kBlending, kWide>(pixels, from, to, texture, start.s + from * start.ds, start.t,
                                              start.ds, start.diffuse);
  } else {
    TexturedRun<kSampling, kBlending, false>(pixels, from, to, texture, start.s + from * start.ds,
                                             start.t + from * start.dt, start.ds, start.dt, diffuse);
  }
  TexturedRun<kSampling, kBlending, true>(pixels, to, last, texture, start.s + to * start.ds,
                                          start.t + to * start.dt, start.ds, start.dt, diffuse);
}

// One colour over the whole span: a fill, or the blend of a constant source, four pixels a step.
template <Blending kBlending, bool kWide>
void FlatSpan(uint32_t* pixels, int count, const SpanTexture&, const SpanAttributes& start) {
  if constexpr (kBlending == Blending::kReplace) {
    FillPixels(pixels, count, start.diffuse);
  } else {
    const uint32_t alpha = start.diffuse >> 24;
    if (alpha == 0) return;
    if (kBlending == Blending::kAlpha && alpha == 255) {
      FillPixels(pixels, count, start.diffuse);
      return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i source = Spread2(start.diffuse);
    const __m128i alphas = _mm_set1_epi16(static_cast<short>(alpha));
    // The part of each result that depends on the source alone.
    const __m128i sourceTerm = kBlending == Blending::kAlpha ? _mm_mullo_epi16(source, alphas)
                                                             : Round255x8(_mm_mullo_epi16(source, alphas));
    const __m128i inverse = _mm_set1_epi16(static_cast<short>(255 - alpha));
    auto blend = [&](__m128i destination) {
      if constexpr (kBlending == Blending::kAlpha) {
        return Round255x8(_mm_add_epi16(sourceTerm, _mm_mullo_epi16(destination, inverse)));
      } else {
        return _mm_min_epi16(_mm_add_epi16(destination, sourceTerm), _mm_set1_epi16(255));
      }
    };
    int i = 0;
#if SOFT_HAVE_AVX2
    if constexpr (kWide) i = WideFlatBlend<kBlending>(pixels, count, start.diffuse);
#endif
    for (; i + 4 <= count; i += 4) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
      const __m128i low = blend(_mm_unpacklo_epi8(four, zero));
      const __m128i high = blend(_mm_unpackhi_epi8(four, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_packus_epi16(low, high));
    }
    for (; i < count; ++i) {
      const __m128i one = blend(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixels[i])), zero));
      pixels[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(one, one)));
    }
  }
}

template <bool kWide>
struct FastSpans {
  template <Sampling kSampling, Blending kBlending, bool kGouraud>
  static void Span(uint32_t* pixels, int count, const SpanTexture& texture, const SpanAttributes& start) {
    if constexpr (kGouraud) {
      PerPixelSpan<SseLanes, kSampling, kBlending, kGouraud>(pixels, count, texture, start);
    } else if constexpr (kSampling == Sampling::kDiffuseOnly) {
      FlatSpan<kBlending, kWide>(pixels, count, texture, start);
    } else {
      FastTexturedSpan<kSampling, kBlending, kWide>(pixels, count, texture, start);
    }
  }
};
#endif  // SOFT_HAVE_SSE2

struct ReferenceSpans {
  template <Sampling kSampling, Blending kBlending, bool kGouraud>
  static void Span(uint32_t* pixels, int count, const SpanTexture& texture, const SpanAttributes& start) {
    PerPixelSpan<WordLanes, kSampling, kBlending, kGouraud>(pixels, count, texture, start);
  }
};

template <class Spans, Sampling kSampling, Blending kBlending>
SpanFunction ForColour(bool gouraud) {
  if (gouraud) return &Spans::template Span<kSampling, kBlending, true>;
  return &Spans::template Span<kSampling, kBlending, false>;
}

template <class Spans, Sampling kSampling>
SpanFunction ForBlending(Blending blending, bool gouraud) {
  switch (blending) {
    case Blending::kAlpha:
      return ForColour<Spans, kSampling, Blending::kAlpha>(gouraud);
    case Blending::kAdditive:
      return ForColour<Spans, kSampling, Blending::kAdditive>(gouraud);
    case Blending::kReplace:
      break;
  }
  return ForColour<Spans, kSampling, Blending::kReplace>(gouraud);
}

template <class Spans>
SpanFunction ForSampling(Sampling sampling, Blending blending, bool gouraud) {
  switch (sampling) {
    case Sampling::kPoint:
      return ForBlending<Spans, Sampling::kPoint>(blending, gouraud);
    case Sampling::kLinear:
      return ForBlending<Spans, Sampling::kLinear>(blending, gouraud);
    case Sampling::kDiffuseOnly:
      break;
  }
  return ForBlending<Spans, Sampling::kDiffuseOnly>(blending, gouraud);
}

}  // namespace

bool HasSpanPath(SpanPath path) {
  switch (path) {
    case SpanPath::kReference:
      return true;
    case SpanPath::kSse2:
#if SOFT_HAVE_SSE2
      return true;
#else
      return false;
#endif
    case SpanPath::kAvx2:
#if SOFT_HAVE_AVX2
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

SpanPath FastestSpanPath() {
  static const SpanPath fastest = HasSpanPath(SpanPath::kAvx2)   ? SpanPath::kAvx2
                                  : HasSpanPath(SpanPath::kSse2) ? SpanPath::kSse2
                                                                 : SpanPath::kReference;
  return fastest;
}

SpanFunction SelectSpanFunction(Sampling sampling, Blending blending, bool gouraud, SpanPath path) {
#if SOFT_HAVE_SSE2
  if (path == SpanPath::kAvx2 && HasSpanPath(SpanPath::kAvx2)) {
    return ForSampling<FastSpans<true>>(sampling, blending, gouraud);
  }
  if (path != SpanPath::kReference) return ForSampling<FastSpans<false>>(sampling, blending, gouraud);
#endif
  (void)path;
  return ForSampling<ReferenceSpans>(sampling, blending, gouraud);
}

namespace {

// How far ahead FillColdPixels asks for lines, in pixels (16 KB): far enough to cover a miss that
// needs a page walk as well, near enough to stay well inside the caches.
constexpr int kColdReadAhead = 4096;

// kAhead: how many pixels ahead of the stores to ask for lines; 0 asks for none.
template <int kAhead>
void Fill(uint32_t* pixels, int count, uint32_t colour) {
  int i = 0;
#if SOFT_HAVE_SSE2
  while (i < count && (reinterpret_cast<uintptr_t>(pixels + i) & 15) != 0) pixels[i++] = colour;
  const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
  for (; i + 16 <= count; i += 16) {
    if constexpr (kAhead > 0) {
      if (i + kAhead < count) _mm_prefetch(reinterpret_cast<const char*>(pixels + i + kAhead), _MM_HINT_T0);
    }
    __m128i* out = reinterpret_cast<__m128i*>(pixels + i);
    _mm_store_si128(out, four);
    _mm_store_si128(out + 1, four);
    _mm_store_si128(out + 2, four);
    _mm_store_si128(out + 3, four);
  }
  for (; i + 4 <= count; i += 4) _mm_store_si128(reinterpret_cast<__m128i*>(pixels + i), four);
#endif
  for (; i < count; ++i) pixels[i] = colour;
}

}  // namespace

void FillPixels(uint32_t* pixels, int count, uint32_t colour) { Fill<0>(pixels, count, colour); }

void FillColdPixels(uint32_t* pixels, int count, uint32_t colour) {
  Fill<kColdReadAhead>(pixels, count, colour);
}

}  // namespace soft
