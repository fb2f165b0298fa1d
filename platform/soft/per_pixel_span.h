// per_pixel_span.h -- a span one pixel at a time on any lanes: with WordLanes the portable
// reference (span_reference.cpp), with SseLanes the SSE2 path's Gouraud-shaded spans.
#pragma once

#include <cstdint>

#include "platform/soft/pixel_lanes.h"
#include "platform/soft/span_functions.h"
#include "platform/soft/span_sampling.h"

namespace soft {
namespace {  // each span file its own copy (see span_sampling.h)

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

inline uint32_t ColourChannel(int64_t fixed) {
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

}  // namespace
}  // namespace soft
