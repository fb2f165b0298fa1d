// span_functions.cpp -- the per-pixel work of the software device (sample, modulate, blend), compiled
// once for every combination of state so that no state is looked at inside a span.
#include "platform/soft/span_functions.h"

#include "platform/soft/pixel_ops.h"

namespace soft {
namespace {

// Texel coordinates are sampled with 8 fraction bits, rounded to nearest.
constexpr int kSampleFractionBits = 8;
constexpr int kSampleShift = kTexelFractionBits - kSampleFractionBits;

int SampleCoordinate(int64_t fixed) {
  return static_cast<int>((fixed + (int64_t{1} << (kSampleShift - 1))) >> kSampleShift);
}

int ClampIndex(int index, int size) { return index < 0 ? 0 : (index >= size ? size - 1 : index); }

// Texel floor(u * W), clamped to the texture.
uint32_t SamplePoint(const SpanTexture& texture, int64_t s, int64_t t) {
  const int x = ClampIndex(SampleCoordinate(s) >> kSampleFractionBits, texture.width);
  const int y = ClampIndex(SampleCoordinate(t) >> kSampleFractionBits, texture.height);
  return texture.texels[y * texture.pitch + x];
}

// Red and blue (or alpha and green, after >> 8) in two 32-bit lanes: room for a bilinear sum of
// 255 * 256 * 256 per channel.
uint64_t SpreadPair(uint32_t argb) {
  return (static_cast<uint64_t>(argb & 0x00FF0000) << 16) | (argb & 0xFF);
}

uint64_t BlendPair(uint64_t p00, uint64_t p10, uint64_t p01, uint64_t p11, uint32_t fx, uint32_t fy) {
  const uint64_t top = p00 * (256 - fx) + p10 * fx;
  const uint64_t bottom = p01 * (256 - fx) + p11 * fx;
  const uint64_t sum = top * (256 - fy) + bottom * fy;
  return ((sum + 0x0000800000008000ull) >> 16) & 0x000000FF000000FFull;
}

// The weighted sum of the four texels around (s - 0.5, t - 0.5), each tap clamped on its own, with
// 8-bit weights.
uint32_t SampleLinear(const SpanTexture& texture, int64_t s, int64_t t) {
  const int sx = SampleCoordinate(s) - (1 << (kSampleFractionBits - 1));
  const int sy = SampleCoordinate(t) - (1 << (kSampleFractionBits - 1));
  const uint32_t fx = sx & 0xFF;
  const uint32_t fy = sy & 0xFF;
  const int x0 = ClampIndex(sx >> kSampleFractionBits, texture.width);
  const int x1 = ClampIndex((sx >> kSampleFractionBits) + 1, texture.width);
  const uint32_t* row0 =
      texture.texels + ClampIndex(sy >> kSampleFractionBits, texture.height) * texture.pitch;
  const uint32_t* row1 =
      texture.texels + ClampIndex((sy >> kSampleFractionBits) + 1, texture.height) * texture.pitch;
  const uint32_t t00 = row0[x0], t10 = row0[x1], t01 = row1[x0], t11 = row1[x1];
  const uint64_t redBlue =
      BlendPair(SpreadPair(t00), SpreadPair(t10), SpreadPair(t01), SpreadPair(t11), fx, fy);
  const uint64_t alphaGreen = BlendPair(SpreadPair(t00 >> 8), SpreadPair(t10 >> 8), SpreadPair(t01 >> 8),
                                        SpreadPair(t11 >> 8), fx, fy);
  return static_cast<uint32_t>(redBlue | (redBlue >> 16)) |
         static_cast<uint32_t>(alphaGreen | (alphaGreen >> 16)) << 8;
}

uint32_t ColourChannel(int64_t fixed) {
  const int64_t value = (fixed + (int64_t{1} << (kColourFractionBits - 1))) >> kColourFractionBits;
  return static_cast<uint32_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

template <Sampling kSampling, class Blend, bool kGouraud>
void DrawSpan(uint32_t* pixels, int count, const SpanTexture& texture, const SpanAttributes& start) {
  int64_t s = start.s, t = start.t;
  int64_t colour[4] = {start.colour[0], start.colour[1], start.colour[2], start.colour[3]};
  for (int i = 0; i < count; ++i) {
    uint32_t diffuse = start.diffuse;
    if constexpr (kGouraud) {
      diffuse = ColourChannel(colour[0]) | ColourChannel(colour[1]) << 8 | ColourChannel(colour[2]) << 16 |
                ColourChannel(colour[3]) << 24;
      for (int c = 0; c < 4; ++c) colour[c] += start.dcolour[c];
    }
    uint32_t source = diffuse;
    if constexpr (kSampling != Sampling::kDiffuseOnly) {
      const uint32_t texel =
          kSampling == Sampling::kPoint ? SamplePoint(texture, s, t) : SampleLinear(texture, s, t);
      source = Modulate(texel, diffuse);
      s += start.ds;
      t += start.dt;
    }
    if (Blend::kSkipsTransparent && (source >> 24) == 0) continue;
    pixels[i] = Blend(source).Apply(pixels[i]);
  }
}

template <Sampling kSampling, class Blend>
SpanFunction ForColour(bool gouraud) {
  return gouraud ? &DrawSpan<kSampling, Blend, true> : &DrawSpan<kSampling, Blend, false>;
}

template <Sampling kSampling>
SpanFunction ForBlending(Blending blending, bool gouraud) {
  switch (blending) {
    case Blending::kAlpha:
      return ForColour<kSampling, AlphaBlend>(gouraud);
    case Blending::kAdditive:
      return ForColour<kSampling, AdditiveBlend>(gouraud);
    case Blending::kReplace:
      break;
  }
  return ForColour<kSampling, ReplaceBlend>(gouraud);
}

}  // namespace

SpanFunction SelectSpanFunction(Sampling sampling, Blending blending, bool gouraud) {
  switch (sampling) {
    case Sampling::kPoint:
      return ForBlending<Sampling::kPoint>(blending, gouraud);
    case Sampling::kLinear:
      return ForBlending<Sampling::kLinear>(blending, gouraud);
    case Sampling::kDiffuseOnly:
      break;
  }
  return ForBlending<Sampling::kDiffuseOnly>(blending, gouraud);
}

uint32_t SampleTexture(Sampling sampling, const SpanTexture& texture, int64_t s, int64_t t) {
  return sampling == Sampling::kLinear ? SampleLinear(texture, s, t) : SamplePoint(texture, s, t);
}

}  // namespace soft
