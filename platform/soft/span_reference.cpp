// span_reference.cpp -- the portable spans, one pixel at a time in WordLanes: the reference the
// other paths match bit for bit, and the only path of builds without SIMD (the web page).
#include "platform/soft/per_pixel_span.h"
#include "platform/soft/span_paths.h"

namespace soft {
namespace {

struct ReferenceSpans {
  template <Sampling kSampling, Blending kBlending, bool kGouraud>
  static void Span(uint32_t* pixels, int count, const SpanTexture& texture, const SpanAttributes& start) {
    PerPixelSpan<WordLanes, kSampling, kBlending, kGouraud>(pixels, count, texture, start);
  }
};

}  // namespace

SpanFunction ReferenceSpanFunction(Sampling sampling, Blending blending, bool gouraud) {
  return ForSampling<ReferenceSpans>(sampling, blending, gouraud);
}

}  // namespace soft
