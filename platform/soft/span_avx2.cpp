// span_avx2.cpp -- the runs the SSE2 spans hand to AVX2 where the machine has it: bilinear row
// blends four pixels a step, flat blends eight. The same equations as the SSE2 spans on the two
// 128-bit halves of a register: each instruction works within its half, so each half is exactly the
// SSE2 register of two pixels.
//
// The whole file is compiled for AVX2 (platform/CMakeLists.txt), so none of it may run before the
// machine is known to have AVX2: only the spans SelectSpanFunction gives for SpanPath::kAvx2 call in,
// and nothing here is an inline function of external linkage that the linker could pick for a caller
// compiled without AVX2 (its helpers are its own: anonymous namespace, span_sampling.h likewise; no
// standard library templates).
#include "platform/soft/span_avx2.h"

#if defined(__AVX2__)

#include <immintrin.h>

#include <cstddef>

#include "platform/soft/span_sampling.h"

namespace soft {
namespace {

// The four channels of a pixel in 16-bit lanes, in all four 64-bit quarters (Spread2 of the SSE2
// spans in both halves).
SOFT_ALWAYS_INLINE __m256i WideSpread(uint32_t argb) {
  return _mm256_broadcastsi128_si256(
      _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(argb)), _mm_setzero_si128()));
}

// Round255Lanes on sixteen lanes.
SOFT_ALWAYS_INLINE __m256i WideRound255(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

template <Blending kBlending>
SOFT_ALWAYS_INLINE __m256i WideBlend(__m256i source, __m256i destination) {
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

// a * 256 + (b - a) * weight in each 16-bit lane (exact modulo 2^16, as in span_sse2.cpp's Bilinear2).
SOFT_ALWAYS_INLINE __m256i WideLerp(__m256i a, __m256i b, __m256i weight) {
  return _mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), weight));
}

// The texel pairs of four pixels' taps in one texture row, weighted across: `across` of span_sse2.cpp's
// Bilinear2.
SOFT_ALWAYS_INLINE __m256i WideAcross(const __m128i pairs[4], __m256i weights) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i texels =
      _mm256_set_m128i(_mm_unpacklo_epi32(pairs[2], pairs[3]), _mm_unpacklo_epi32(pairs[0], pairs[1]));
  return WideLerp(_mm256_unpacklo_epi8(texels, zero), _mm256_unpackhi_epi8(texels, zero), weights);
}

// The blend of four bilinear samples (a, b low; c, d high) over pixels[0..3].
template <Blending kBlending>
SOFT_ALWAYS_INLINE void WideStore4(uint32_t* pixels, __m256i sample, __m256i diffuse) {
  const __m256i source = WideRound255(_mm256_mullo_epi16(sample, diffuse));
  __m128i* out = reinterpret_cast<__m128i*>(pixels);
  const __m256i blended = WideBlend<kBlending>(source, _mm256_cvtepu8_epi16(_mm_loadu_si128(out)));
  const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(blended, blended), 0x08);
  _mm_storeu_si128(out, _mm256_castsi256_si128(packed));
}

// (high + (low >> 8) + 128) >> 8: the rounded sum of the weighted taps from its two byte halves.
SOFT_ALWAYS_INLINE __m256i WideJoin(__m256i high, __m256i low) {
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(high, _mm256_srli_epi16(low, 8)), _mm256_set1_epi16(128)), 8);
}

// The weights across of four pixels at u, u + ds, u + 2 ds, u + 3 ds (the four 64-bit lanes of
// `positions`): bits 24 to 31 of each, spread as [w0 x4, w1 x4 | w2 x4, w3 x4] in 16-bit lanes,
// which is what Broadcast4 makes of them one by one.
SOFT_ALWAYS_INLINE __m256i WideAcrossWeights(__m256i positions) {
  static_assert(kSampleShift == 24, "the weight is byte 3 of a position");
  const __m256i pick = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 11, -1, 11, -1, 11, -1, 11, -1,  //
                                        3, -1, 3, -1, 3, -1, 3, -1, 11, -1, 11, -1, 11, -1, 11, -1);
  return _mm256_shuffle_epi8(positions, pick);
}

// The positions of pixels 0..3 from u: [u, u + ds, u + 2 ds, u + 3 ds].
SOFT_ALWAYS_INLINE __m256i WidePositions(int64_t u, int64_t ds) {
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
int WideSeparableRowRun(uint32_t* pixels, int from, int to, const uint32_t* top, const uint32_t* bottom,
                        int fy, int64_t u, int64_t ds, __m256i diffuse) {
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

}  // namespace

template <Blending kBlending>
int WideLinearRowRun(uint32_t* pixels, int from, int to, const SpanTexture& texture, int64_t s, int64_t t,
                     int64_t ds, uint32_t diffuseArgb) {
  static_assert(kBlending != Blending::kReplace, "blends only");
  const ptrdiff_t pitch = texture.pitch;
  const int sy = SampleCoordinate(t) - kHalfTexel;
  const int y = sy >> kSampleFractionBits;
  const uint32_t* top = texture.texels + ClampIndex(y, texture.height) * pitch;
  const uint32_t* bottom = texture.texels + ClampIndex(y + 1, texture.height) * pitch;
  const __m256i diffuse = WideSpread(diffuseArgb);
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
  return i;
}

template <Blending kBlending>
int WideFlatBlend(uint32_t* pixels, int count, uint32_t colour) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i source = WideSpread(colour);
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

template int WideLinearRowRun<Blending::kAlpha>(uint32_t*, int, int, const SpanTexture&, int64_t, int64_t,
                                                int64_t, uint32_t);
template int WideLinearRowRun<Blending::kAdditive>(uint32_t*, int, int, const SpanTexture&, int64_t, int64_t,
                                                   int64_t, uint32_t);
template int WideFlatBlend<Blending::kAlpha>(uint32_t*, int, uint32_t);
template int WideFlatBlend<Blending::kAdditive>(uint32_t*, int, uint32_t);

}  // namespace soft

#elif defined(SOFT_SPANS_AVX2)
#error "span_avx2.cpp is compiled without AVX2: platform/CMakeLists.txt gives it -mavx2"
#endif
