// span_runs.h -- where along a span the texture taps need no clamping, and where a blended span
// along one texture row can show at all: the runs the SIMD spans draw without clamps, or skip.
// Plain integer code, for any span path to include.
#pragma once

#include <cstdint>

#include "platform/soft/span_functions.h"
#include "platform/soft/span_sampling.h"

namespace soft {
namespace {  // each span file its own copy (see span_sampling.h)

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

}  // namespace
}  // namespace soft
