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
  int width = 0;   // drawing is clipped to columns 0..width-1
  int height = 0;  // and rows 0..height-1
  int pitch = 0;   // pixels from one row to the next
  // The pixel at pixels[0] is (originX, originY): a target may hold only a window of the area
  // it clips to, as long as everything drawn falls inside the window.
  int originX = 0;
  int originY = 0;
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

// One triangle of a group: its corners in winding order.
struct TriangleCorners {
  const RasterVertex* corner[3];
};

// Draws `count` triangles in order, as DrawTriangle would one after another. With a cache in the
// state, additive groups of one or two triangles (a glyph's quad) keep what they add as one run of
// sums per row, and an unchanged group adds its kept sums again.
void DrawTriangles(const RasterTarget& target, const RasterState& state, const TriangleCorners* triangles,
                   int count);

}  // namespace soft
