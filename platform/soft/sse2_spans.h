// sse2_spans.h -- the SSE2 spans: two pixels a step in the eight 16-bit lanes of a register (the
// first pixel low), by the same equations as pixel_lanes.h. They do not branch on alpha: an alpha of
// 0 or 255 gives the destination or the source through the equations themselves, so the reference's
// shortcuts are only kept where they save work (a pair of pixels whose taps are all transparent).
// Gouraud-shaded spans go one pixel at a time in SseLanes. On a machine with AVX2 the long bilinear
// row runs and the flat blends go to span_avx2.cpp.
//
// Two path files compile this code, each with its own flags and its own copy (internal linkage):
// span_sse2.cpp for x86, and span_wasm_simd.cpp for WebAssembly SIMD, where Emscripten's
// emmintrin.h turns each SSE2 intrinsic into WebAssembly's 128-bit instructions.
#pragma once

#include "platform/soft/span_paths.h"

#if !SOFT_HAVE_SSE2
#error "sse2_spans.h needs the SSE2 lanes of pixel_lanes.h (-msse2, and -msimd128 for WebAssembly)"
#endif

#include <emmintrin.h>

#include <cstddef>

#include "platform/soft/per_pixel_span.h"
#include "platform/soft/span_avx2.h"
#include "platform/soft/span_runs.h"
#include "platform/soft/span_sampling.h"

// The runs of a span (TexturedRun, RowRun) are each drawn in up to five places of it. Natively
// every place gets its own inlined copy; WebAssembly SIMD calls one copy, which keeps the web page
// within its size (the call is once a run, not once a pixel).
#if defined(__wasm__)
#define SOFT_RUN_INLINE __attribute__((noinline))
#else
#define SOFT_RUN_INLINE SOFT_ALWAYS_INLINE
#endif

namespace soft {
namespace {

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
SOFT_RUN_INLINE void TexturedRun(uint32_t* pixels, int from, int to, const SpanTexture& texture, int64_t s,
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
SOFT_RUN_INLINE void RowRun(uint32_t* pixels, int from, int to, const SpanTexture& texture, int64_t s,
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

// Pixels [from, to) of a row span whose tap columns need no clamping, four a step where that is wanted.
template <Sampling kSampling, Blending kBlending, bool kWide>
SOFT_ALWAYS_INLINE void ChosenRowRun(uint32_t* pixels, int from, int to, const SpanTexture& texture,
                                     int64_t s, int64_t t, int64_t ds, uint32_t diffuse) {
#if SOFT_HAVE_AVX2_SPANS
  if constexpr (kWide && kSampling == Sampling::kLinear && kBlending != Blending::kReplace) {
    if (to - from >= 8) {
      const int done = WideLinearRowRun<kBlending>(pixels, from, to, texture, s, t, ds, diffuse);
      if (done < to) {
        RowRun<kSampling, kBlending>(pixels, done, to, texture, s + (done - from) * ds, t, ds,
                                     Spread2(diffuse));
      }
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
#if SOFT_HAVE_AVX2_SPANS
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

// kWide: with the AVX2 runs, for a machine known to have AVX2.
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

}  // namespace
}  // namespace soft
