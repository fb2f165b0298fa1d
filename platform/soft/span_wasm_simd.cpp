// span_wasm_simd.cpp -- the spans of the web build: the SSE2 spans (sse2_spans.h) compiled for
// WebAssembly's 128-bit SIMD. Emscripten's emmintrin.h maps every SSE2 intrinsic they use to one
// WebAssembly instruction (a shuffle for the unpacks and the 16-bit shuffles, a saturating narrow
// for _mm_packus_epi16, the dot product for _mm_madd_epi16) but _mm_mulhi_epu16, which it widens,
// multiplies twice and shuffles: the /255 rounding takes its shift form here (pixel_lanes.h).
#include "platform/soft/span_paths.h"

#if SOFT_HAVE_WASM_SIMD_SPANS

#include "platform/soft/sse2_spans.h"

namespace soft {

SpanFunction WasmSimdSpanFunction(Sampling sampling, Blending blending, bool gouraud) {
  return ForSampling<FastSpans<false>>(sampling, blending, gouraud);
}

}  // namespace soft

#endif  // SOFT_HAVE_WASM_SIMD_SPANS
