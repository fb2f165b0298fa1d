// rasterizer.cpp -- one triangle from screen vertices to pixels: snap, cull, cover, interpolate, and
// hand each covered run of a row to the span function chosen for the state.
#include "platform/soft/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "platform/soft/triangle_cache.h"

namespace soft {
namespace {

// >>snapping
// Screen positions are snapped to 1/256 pixel; all coverage decisions are exact integer arithmetic on
// the snapped values.
constexpr int kSubpixelBits = 8;
constexpr int64_t kSubpixelOne = int64_t{1} << kSubpixelBits;
// Beyond a million pixels from the origin the integer edge functions would run out of room; such
// triangles are dropped.
constexpr float kMaxCoordinate = 1 << 20;

struct SnappedPoint {
  int64_t x, y;
};

// floor(x + 0.5) for |x| < 2^62, without a library call.
int64_t RoundHalfUp(double x) {
  const double shifted = x + 0.5;
  if (shifted >= 0.0) return static_cast<int64_t>(shifted);  // truncation is the floor there
  const int64_t truncated = static_cast<int64_t>(shifted);
  return truncated - (static_cast<double>(truncated) > shifted ? 1 : 0);
}

bool Snap(const RasterVertex& v, SnappedPoint* p) {
  if (!(std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate)) return false;
  p->x = RoundHalfUp(static_cast<double>(v.x) * kSubpixelOne);
  p->y = RoundHalfUp(static_cast<double>(v.y) * kSubpixelOne);
  return true;
}

// Positive when a, b, c run clockwise on screen (y down).
int64_t DoubleArea(const SnappedPoint& a, const SnappedPoint& b, const SnappedPoint& c) {
  return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// >>coverage
int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
  const int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}
int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

// One non-horizontal edge of a clockwise triangle as a bound on the columns of each row. Pixel (i, j) is
// on the inner side when e(j) + a * i >= 0, where e(j) = e0 + j * de holds the fill-rule bias; the bound
// is floor(e(j) / |a|), stepped from row to row with a remainder instead of a division.
struct ColumnBound {
  bool isLeft;  // a > 0: i >= -floor(e / a); a < 0: i <= floor(e / -a)
  int64_t quotient, remainder, divisor, stepQuotient, stepRemainder;

  void Start(int64_t a, int64_t e, int64_t de) {
    isLeft = a > 0;
    divisor = isLeft ? a : -a;
    quotient = FloorDiv(e, divisor);
    remainder = e - quotient * divisor;
    stepQuotient = FloorDiv(de, divisor);
    stepRemainder = de - stepQuotient * divisor;
  }
  void NextRow() {
    quotient += stepQuotient;
    remainder += stepRemainder;
    if (remainder >= divisor) {
      remainder -= divisor;
      ++quotient;
    }
  }
};

// The rows a clockwise triangle covers and, row by row, its columns, both clipped to the target.
struct Coverage {
  int top = 0, bottom = -1;
  ColumnBound bounds[3];
  int boundCount = 0;

  bool SetUp(const SnappedPoint p[3], int height) {
    const int64_t yMin = std::min({p[0].y, p[1].y, p[2].y});
    const int64_t yMax = std::max({p[0].y, p[1].y, p[2].y});
    int64_t first = std::max<int64_t>(0, CeilDiv(yMin, kSubpixelOne));
    int64_t last = std::min<int64_t>(height - 1, FloorDiv(yMax, kSubpixelOne));
    // Edge function of a -> b at pixel (i, j): a_i * i + a_j * j + k, inner side >= 0. Top edges
    // (horizontal, going right) and left edges (going up) own the centres that lie on them.
    int64_t ai[3], aj[3], k[3];
    for (int n = 0; n < 3; ++n) {
      const SnappedPoint& a = p[n];
      const SnappedPoint& b = p[(n + 1) % 3];
      const int64_t dx = b.x - a.x, dy = b.y - a.y;
      const bool topOrLeft = dy < 0 || (dy == 0 && dx > 0);
      ai[n] = -dy * kSubpixelOne;
      aj[n] = dx * kSubpixelOne;
      k[n] = dy * a.x - dx * a.y + (topOrLeft ? 0 : -1);
      if (ai[n] == 0) {  // horizontal: a bound on the rows
        if (aj[n] > 0) first = std::max(first, CeilDiv(-k[n], aj[n]));
        if (aj[n] < 0) last = std::min(last, FloorDiv(k[n], -aj[n]));
      }
    }
    if (first > last) return false;
    top = static_cast<int>(first);
    bottom = static_cast<int>(last);
    boundCount = 0;
    for (int n = 0; n < 3; ++n) {
      if (ai[n] != 0) bounds[boundCount++].Start(ai[n], aj[n] * top + k[n], aj[n]);
    }
    return true;
  }

  // Columns left..right of the current row (empty when left > right), then moves to the next row.
  void NextSpan(int width, int* left, int* right) {
    int64_t l = 0, r = width - 1;
    for (int n = 0; n < boundCount; ++n) {
      ColumnBound& bound = bounds[n];
      if (bound.isLeft) {
        l = std::max(l, -bound.quotient);
      } else {
        r = std::min(r, bound.quotient);
      }
      bound.NextRow();
    }
    *left = static_cast<int>(l);
    *right = static_cast<int>(std::max(r, l - 1));
  }
};

// >>interpolation
// An attribute as a plane over the screen through its values at the snapped vertices. Evaluated at pixel
// centres; the orthographic projection makes screen-linear interpolation the exact one.
struct Plane {
  double origin = 0, perColumn = 0, perRow = 0;  // value at pixel (0, 0), change per pixel in x and in y

  Plane() = default;
  Plane(const SnappedPoint p[3], int64_t doubleArea, double a0, double a1, double a2) {
    const double x1 = static_cast<double>(p[1].x - p[0].x), y1 = static_cast<double>(p[1].y - p[0].y);
    const double x2 = static_cast<double>(p[2].x - p[0].x), y2 = static_cast<double>(p[2].y - p[0].y);
    const double area = static_cast<double>(doubleArea) / kSubpixelOne;
    perColumn = ((a1 - a0) * y2 - (a2 - a0) * y1) / area;
    perRow = ((a2 - a0) * x1 - (a1 - a0) * x2) / area;
    origin = a0 - perColumn * (static_cast<double>(p[0].x) / kSubpixelOne) -
             perRow * (static_cast<double>(p[0].y) / kSubpixelOne);
  }
  double At(int i, int j) const { return origin + perColumn * i + perRow * j; }
};

int64_t ToFixed(double value, int fractionBits) {
  const double scaled = value * static_cast<double>(int64_t{1} << fractionBits);
  constexpr double kLimit = 4.0e18;
  if (!(scaled > -kLimit)) return scaled < 0 ? static_cast<int64_t>(-kLimit) : 0;  // also NaN
  if (scaled > kLimit) return static_cast<int64_t>(kLimit);
  return RoundHalfUp(scaled);
}

// A texture coordinate in texels, kept to a range the fixed-point spans can step through.
double ToTexels(float coordinate, int size) {
  const double texels = static_cast<double>(coordinate) * size;
  constexpr double kLimit = 1 << 20;
  return std::isnan(texels) ? 0.0 : std::clamp(texels, -kLimit, kLimit);
}

// Whether every tap along one axis stays inside a texture `size` texels long at every pixel the
// triangle covers. A covered pixel centre lies in the triangle, so its coordinate lies between the
// corners' values; the planes and the fixed-point stepping stray from the exact value by less than
// 1e-7 texel while their slopes stay below kMaxSlope, far inside the margins below.
bool TapsInside(const double corners[3], const Plane& plane, int size, Sampling sampling) {
  constexpr double kMaxSlope = 1024.0;
  if (!(std::fabs(plane.perColumn) <= kMaxSlope && std::fabs(plane.perRow) <= kMaxSlope)) return false;
  const double low = std::min({corners[0], corners[1], corners[2]});
  const double high = std::max({corners[0], corners[1], corners[2]});
  // Point: round(c * 256) >> 8 in 0..size-1. Linear: (round(c * 256) - 128) >> 8 and one more in
  // 0..size-1, which holds for c in [0.498046875, size - 0.501953125).
  if (sampling == Sampling::kPoint) return low >= 0.0 && high <= size - 0.01;
  return low >= 0.499 && high <= size - 0.51;
}

double Channel(uint32_t argb, int channel) { return static_cast<double>((argb >> (8 * channel)) & 0xFF); }

// >>filtering
// Magnification when a pixel covers at most one texel, minification otherwise.
Sampling ChooseSampling(const RasterState& state, const Plane& s, const Plane& t) {
  if (state.texture == nullptr) return Sampling::kDiffuseOnly;
  if (state.magnifyFilter == state.minifyFilter) return state.magnifyFilter;
  const double texelsPerPixel = std::fabs(s.perColumn * t.perRow - s.perRow * t.perColumn);
  return texelsPerPixel > 1.0 ? state.minifyFilter : state.magnifyFilter;
}

// >>pipeline
void DrawOne(const RasterTarget& target, const RasterState& state, const RasterVertex& a,
             const RasterVertex& b, const RasterVertex& c) {
  const RasterVertex* v[3] = {&a, &b, &c};

  // Snap.
  SnappedPoint p[3];
  if (!Snap(a, &p[0]) || !Snap(b, &p[1]) || !Snap(c, &p[2])) return;
  // Cull, then make every triangle clockwise so that one fill rule serves both windings.
  int64_t area = DoubleArea(p[0], p[1], p[2]);
  if (area == 0 || (state.culling == Culling::kCounterClockwise && area < 0) ||
      (state.culling == Culling::kClockwise && area > 0)) {
    return;
  }
  if (area < 0) {
    std::swap(p[1], p[2]);
    std::swap(v[1], v[2]);
    area = -area;
  }

  // Cover.
  Coverage coverage;
  if (!coverage.SetUp(p, target.height)) return;

  // Interpolate: texture coordinates in texels, the colour only where the corners differ.
  SpanTexture texture;
  if (state.texture != nullptr) {
    texture = {state.texture->Texels(), state.texture->Width(), state.texture->Height(),
               state.texture->Pitch(), state.texture->RowExtents()};
  }
  const double sCorners[3] = {ToTexels(v[0]->u, texture.width), ToTexels(v[1]->u, texture.width),
                              ToTexels(v[2]->u, texture.width)};
  const double tCorners[3] = {ToTexels(v[0]->v, texture.height), ToTexels(v[1]->v, texture.height),
                              ToTexels(v[2]->v, texture.height)};
  const Plane s(p, area, sCorners[0], sCorners[1], sCorners[2]);
  const Plane t(p, area, tCorners[0], tCorners[1], tCorners[2]);
  const bool gouraud = v[0]->diffuse != v[1]->diffuse || v[0]->diffuse != v[2]->diffuse;
  SpanAttributes start;
  start.diffuse = v[0]->diffuse;
  start.ds = ToFixed(s.perColumn, kTexelFractionBits);
  start.dt = ToFixed(t.perColumn, kTexelFractionBits);
  // Colour planes only for Gouraud shading; a flat triangle's spans read `diffuse`.
  Plane colour[4] = {};
  if (gouraud) {
    for (int n = 0; n < 4; ++n) {
      colour[n] =
          Plane(p, area, Channel(v[0]->diffuse, n), Channel(v[1]->diffuse, n), Channel(v[2]->diffuse, n));
      start.dcolour[n] = ToFixed(colour[n].perColumn, kColourFractionBits);
    }
  }

  // Sample, modulate and blend: one inner loop for the whole triangle.
  const Sampling sampling = ChooseSampling(state, s, t);
  const SpanFunction span = SelectSpanFunction(sampling, state.blending, gouraud, state.spans);
  if (sampling != Sampling::kDiffuseOnly) {
    start.columnsInside = TapsInside(sCorners, s, texture.width, sampling);
    start.rowsInside = TapsInside(tCorners, t, texture.height, sampling);
  }

  for (int row = coverage.top; row <= coverage.bottom; ++row) {
    int left, right;
    coverage.NextSpan(target.width, &left, &right);
    if (left > right) continue;
    if (sampling != Sampling::kDiffuseOnly) {
      start.s = ToFixed(s.At(left, row), kTexelFractionBits);
      start.t = ToFixed(t.At(left, row), kTexelFractionBits);
    }
    if (gouraud) {
      for (int n = 0; n < 4; ++n) start.colour[n] = ToFixed(colour[n].At(left, row), kColourFractionBits);
    }
    uint32_t* const pixels =
        target.pixels + static_cast<ptrdiff_t>(row - target.originY) * target.pitch + (left - target.originX);
    span(pixels, right - left + 1, texture, start);
  }
}

// The rectangle of columns and rows, clipped to the target, that holds every pixel a group can
// cover: a covered pixel's centre lies within its snapped corners, which lie within 1/512 pixel of
// the corners given. False when a corner is not a finite number.
bool GroupWindow(const RasterTarget& target, const TriangleCorners* triangles, int count, int* left, int* top,
                 int* right, int* bottom) {
  float minX = triangles[0].corner[0]->x, maxX = minX, minY = triangles[0].corner[0]->y, maxY = minY;
  for (int t = 0; t < count; ++t) {
    for (const RasterVertex* corner : triangles[t].corner) {
      if (!(std::fabs(corner->x) <= kMaxCoordinate && std::fabs(corner->y) <= kMaxCoordinate)) return false;
      minX = std::min(minX, corner->x);
      maxX = std::max(maxX, corner->x);
      minY = std::min(minY, corner->y);
      maxY = std::max(maxY, corner->y);
    }
  }
  *left = std::max(0, static_cast<int>(std::floor(minX)));
  *right = std::min(target.width - 1, static_cast<int>(std::ceil(maxX)));
  *top = std::max(0, static_cast<int>(std::floor(minY)));
  *bottom = std::min(target.height - 1, static_cast<int>(std::ceil(maxY)));
  return true;
}

}  // namespace

void DrawTriangle(const RasterTarget& target, const RasterState& state, const RasterVertex& a,
                  const RasterVertex& b, const RasterVertex& c) {
  const TriangleCorners triangle = {{&a, &b, &c}};
  DrawTriangles(target, state, &triangle, 1);
}

void DrawTriangles(const RasterTarget& target, const RasterState& state, const TriangleCorners* triangles,
                   int count) {
  auto drawEach = [&](const RasterTarget& into) {
    for (int t = 0; t < count; ++t) {
      DrawOne(into, state, *triangles[t].corner[0], *triangles[t].corner[1], *triangles[t].corner[2]);
    }
  };
  if (count <= 0) return;
  TriangleCache* cache = state.cache;
  if (cache == nullptr || count > TriangleKey::kMaxTriangles || state.blending != Blending::kAdditive ||
      state.texture == nullptr || state.texture->RowExtents() == nullptr) {
    return drawEach(target);
  }
  // An additive group drawn before, unchanged, adds what it added then.
  const TriangleKey key(target, state, triangles, count);
  if (cache->Replay(key, target)) return;
  if (!cache->Begin(key)) return drawEach(target);
  int left, top, right, bottom;
  if (!GroupWindow(target, triangles, count, &left, &top, &right, &bottom) ||
      (right - left + 1) * (bottom - top + 1) > TriangleCache::kCanvasPixels) {
    cache->Abandon();
    return drawEach(target);
  }
  if (left > right || top > bottom) {  // nothing on the target: kept as nothing
    cache->End();
    return;
  }
  // A new group is drawn over zero pixels in a window around it: what lands there is what it adds.
  // Each row's run from its first to its last non-zero sum is kept and added to the target's pixels.
  const int width = right - left + 1;
  uint32_t* const canvas = cache->Canvas();
  drawEach(RasterTarget{canvas, target.width, target.height, width, left, top});
  bool keeping = true;
  for (int row = top; row <= bottom; ++row) {
    uint32_t* const sums = canvas + static_cast<ptrdiff_t>(row - top) * width;
    int first = 0, last = width - 1;
    while (first <= last && sums[first] == 0) ++first;
    while (last >= first && sums[last] == 0) --last;
    if (first > last) continue;
    const int runLength = last - first + 1;
    AddSaturated(target.pixels + static_cast<ptrdiff_t>(row - target.originY) * target.pitch +
                     (left + first - target.originX),
                 sums + first, runLength);
    if (keeping) {
      if (uint32_t* const kept = cache->Span(row, left + first, runLength)) {
        std::copy_n(sums + first, runLength, kept);
      } else {
        keeping = false;
      }
    }
    std::fill_n(sums + first, runLength, 0u);
  }
  if (keeping) cache->End();
}

}  // namespace soft
