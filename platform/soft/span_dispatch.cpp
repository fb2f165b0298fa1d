// span_dispatch.cpp -- which span path draws: the paths this build has, what the machine can run,
// and the span functions of a path for a state.
#include "platform/soft/span_functions.h"
#include "platform/soft/span_paths.h"

namespace soft {

bool HasSpanPath(SpanPath path) {
  switch (path) {
    case SpanPath::kReference:
      return true;
    case SpanPath::kSse2:
#if SOFT_HAVE_SSE2_SPANS
      return true;
#else
      return false;
#endif
    case SpanPath::kAvx2:
#if SOFT_HAVE_AVX2_SPANS
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    case SpanPath::kWasmSimd:
      // Fixed when the module is built: WebAssembly cannot ask the engine what it has, and an engine
      // without SIMD refuses the whole module rather than one function, so there is no fallback to
      // choose at run time.
#if SOFT_HAVE_WASM_SIMD_SPANS
      return true;
#else
      return false;
#endif
  }
  return false;
}

// Program-wide state, on purpose: the machine's instruction sets cannot change while the program
// runs, so the choice is made once (a function-local static is set on first use, thread-safely, with
// no order among files' initialisers to mind) and every device, thread and test asks the same answer.
SpanPath FastestSpanPath() {
  static const SpanPath fastest = HasSpanPath(SpanPath::kAvx2)       ? SpanPath::kAvx2
                                  : HasSpanPath(SpanPath::kSse2)     ? SpanPath::kSse2
                                  : HasSpanPath(SpanPath::kWasmSimd) ? SpanPath::kWasmSimd
                                                                     : SpanPath::kReference;
  return fastest;
}

SpanFunction SelectSpanFunction(Sampling sampling, Blending blending, bool gouraud, SpanPath path) {
#if SOFT_HAVE_WASM_SIMD_SPANS
  if (path != SpanPath::kReference) return WasmSimdSpanFunction(sampling, blending, gouraud);
#endif
#if SOFT_HAVE_SSE2_SPANS
  // The AVX2 runs only ever run behind the machine's own answer.
  if (path == SpanPath::kAvx2 && HasSpanPath(SpanPath::kAvx2)) {
    return Sse2SpanFunction(sampling, blending, gouraud, /*avx2Runs=*/true);
  }
  if (path != SpanPath::kReference) return Sse2SpanFunction(sampling, blending, gouraud, /*avx2Runs=*/false);
#endif
  (void)path;
  return ReferenceSpanFunction(sampling, blending, gouraud);
}

}  // namespace soft
