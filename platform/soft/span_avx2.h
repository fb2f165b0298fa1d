// span_avx2.h -- the runs the SSE2 spans hand to AVX2 (span_avx2.cpp, compiled for AVX2): call them
// only from spans chosen for a machine known to have AVX2 (SpanPath::kAvx2).
#pragma once

#include <cstdint>

#include "platform/soft/span_functions.h"

namespace soft {

// A bilinear blend (kAlpha or kAdditive) of pixels [from, to) of a span along one texture row
// (dt = 0) whose tap columns need no clamping, with its coordinates at `from` s, t, four pixels a
// step. Returns the pixel up to which it has drawn; the rest, fewer than four, is the caller's.
template <Blending kBlending>
int WideLinearRowRun(uint32_t* pixels, int from, int to, const SpanTexture& texture, int64_t s, int64_t t,
                     int64_t ds, uint32_t diffuse);

// The blend (kAlpha or kAdditive) of one constant source over pixels[0, count), eight pixels a step.
// Returns the pixels done; the rest, fewer than eight, is the caller's.
template <Blending kBlending>
int WideFlatBlend(uint32_t* pixels, int count, uint32_t colour);

}  // namespace soft
