// span_sse2.cpp -- the SSE2 spans of x86 machines (sse2_spans.h), handing their long bilinear row runs
// and their flat blends to the AVX2 runs on a machine that has AVX2.
#include "platform/soft/span_paths.h"

#if SOFT_HAVE_SSE2_SPANS

#include "platform/soft/sse2_spans.h"

namespace soft {

SpanFunction Sse2SpanFunction(Sampling sampling, Blending blending, bool gouraud, bool avx2Runs) {
#if SOFT_HAVE_AVX2_SPANS
  if (avx2Runs) return ForSampling<FastSpans<true>>(sampling, blending, gouraud);
#endif
  (void)avx2Runs;
  return ForSampling<FastSpans<false>>(sampling, blending, gouraud);
}

}  // namespace soft

#endif  // SOFT_HAVE_SSE2_SPANS
