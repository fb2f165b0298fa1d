// rasterizer.h -- draws one triangle into the back buffer by the fixed-function rules: snapped
// vertices, culling, the top-left fill rule, attributes interpolated at pixel centres.
#pragma once

#include <cstdint>

#include "platform/soft/soft_texture.h"
#include "platform/soft/span_functions.h"

namespace soft {

class TriangleCache;

// A vertex on screen: pixel centres are on integer coordinates, y downwards.
struct RasterVertex {
  float x = 0, y = 0;
  uint32_t diffuse = 0;
  float u = 0, v = 0;
};

struct RasterTarget {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // pixels from one row to the next
};

enum class Culling { kNone, kClockwise, kCounterClockwise };

struct RasterState {
  const SoftTexture* texture = nullptr;  // null: the diffuse colour alone
  Sampling magnifyFilter = Sampling::kPoint;
  Sampling minifyFilter = Sampling::kPoint;
  Blending blending = Blending::kReplace;
  Culling culling = Culling::kCounterClockwise;
  // The spans that draw; the portable one-pixel reference is what every faster path must match.
  SpanPath spans = FastestSpanPath();
  // Where additive triangles' sums are kept across frames; null: every triangle is drawn.
  TriangleCache* cache = nullptr;
};

// Draws the triangle a, b, c (in this winding), clipped to the target.
void DrawTriangle(const RasterTarget& target, const RasterState& state, const RasterVertex& a,
                  const RasterVertex& b, const RasterVertex& c);

}  // namespace soft
