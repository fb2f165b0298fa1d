// span_functions.h -- the inner loops of the software device: one horizontal run of pixels, with
// the texture coordinates and the colour stepped in fixed point from pixel to pixel.
#pragma once

#include <cstdint>

namespace soft {

enum class Sampling { kDiffuseOnly, kPoint, kLinear };
enum class Blending { kReplace, kAlpha, kAdditive };

// Texture coordinates are in texels with this many fraction bits; the colour channels in 0..255 with
// kColourFractionBits.
constexpr int kTexelFractionBits = 32;
constexpr int kColourFractionBits = 16;

// The columns of one texture row that hold any alpha: first..last, or first > last when none does.
struct RowExtent {
  int first, last;
};

struct SpanTexture {
  const uint32_t* texels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // texels from one row to the next
  // Per row, where its visible texels are (lets blends skip the rest); null when not known.
  const RowExtent* rows = nullptr;
};

// The attributes at the first pixel of a span and their change from one pixel to the next.
struct SpanAttributes {
  int64_t s = 0, t = 0;  // texel coordinates
  int64_t ds = 0, dt = 0;
  int64_t colour[4] = {};  // blue, green, red, alpha
  int64_t dcolour[4] = {};
  uint32_t diffuse = 0;  // the colour when it is the same at all three corners
  // Set when every tap of every pixel of the span lies inside the texture along that axis (the
  // rasterizer knows it for a whole triangle from its corners): the taps need no clamping there.
  bool columnsInside = false;
  bool rowsInside = false;
};

using SpanFunction = void (*)(uint32_t* pixels, int count, const SpanTexture& texture,
                              const SpanAttributes& start);

// The ways spans can be drawn, all to the same bit: the portable one-pixel reference, SSE2 two
// pixels a step, AVX2 four pixels a step where the machine has it, and in the web build the SSE2
// code on WebAssembly SIMD.
enum class SpanPath { kReference, kSse2, kAvx2, kWasmSimd };
// Whether this build, on this machine, can draw on `path`.
bool HasSpanPath(SpanPath path);
// The fastest path this build has on this machine (found once).
SpanPath FastestSpanPath();

// The span for a state on `path` (a path the machine lacks gives the next slower one).
// `gouraud`: the colour varies across the triangle; otherwise SpanAttributes::diffuse is used.
SpanFunction SelectSpanFunction(Sampling sampling, Blending blending, bool gouraud,
                                SpanPath path = FastestSpanPath());

// Sets `count` pixels to `colour` (the clear and opaque flat fills).
void FillPixels(uint32_t* pixels, int count, uint32_t colour);

// FillPixels for a whole buffer that has probably left the caches, as the back buffer has after
// the show sleeps between frames: its lines are asked for a few pages ahead of the stores, so that
// their misses (and the page walks before them) overlap instead of following one another.
void FillColdPixels(uint32_t* pixels, int count, uint32_t colour);

}  // namespace soft
