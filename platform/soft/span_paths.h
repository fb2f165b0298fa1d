// span_paths.h -- the span paths this build has, each in a file of its own compiled for its
// instruction set, and the table each path file makes of its span functions, one per state.
#pragma once

#include "platform/soft/pixel_lanes.h"
#include "platform/soft/span_functions.h"

// platform/CMakeLists.txt compiles a path's file only for targets and compilers that have its
// instruction set, with that set's flags, and then defines SOFT_SPANS_<PATH>. The SSE2 spans also
// need pixel_lanes.h's SSE2 lanes (SOFT_PORTABLE_LANES turns them off); the AVX2 runs serve the SSE2
// spans. The WebAssembly SIMD spans are the SSE2 spans' code in Emscripten's SSE2 headers: the web
// build compiles the whole software device with -msimd128 -msse2, as every x86-64 file has SSE2.
#if SOFT_HAVE_SSE2 && defined(SOFT_SPANS_SSE2)
#define SOFT_HAVE_SSE2_SPANS 1
#endif
#if SOFT_HAVE_SSE2_SPANS && defined(SOFT_SPANS_AVX2)
#define SOFT_HAVE_AVX2_SPANS 1
#endif
#if SOFT_HAVE_SSE2 && defined(__wasm_simd128__) && defined(SOFT_SPANS_WASM_SIMD)
#define SOFT_HAVE_WASM_SIMD_SPANS 1
#endif

namespace soft {

// The portable spans, one pixel at a time (span_reference.cpp).
SpanFunction ReferenceSpanFunction(Sampling sampling, Blending blending, bool gouraud);

#if SOFT_HAVE_SSE2_SPANS
// The SSE2 spans, two pixels a step (span_sse2.cpp). With `avx2Runs` they hand their long bilinear
// row runs and their flat blends to the AVX2 runs: only for a machine known to have AVX2.
SpanFunction Sse2SpanFunction(Sampling sampling, Blending blending, bool gouraud, bool avx2Runs);
#endif

#if SOFT_HAVE_WASM_SIMD_SPANS
// The same spans compiled for WebAssembly SIMD (span_wasm_simd.cpp).
SpanFunction WasmSimdSpanFunction(Sampling sampling, Blending blending, bool gouraud);
#endif

namespace {  // each path file its own copy (see span_sampling.h)

// Spans::Span<kSampling, kBlending, kGouraud> for a state given at run time.
template <class Spans, Sampling kSampling, Blending kBlending>
SpanFunction ForColour(bool gouraud) {
  if (gouraud) return &Spans::template Span<kSampling, kBlending, true>;
  return &Spans::template Span<kSampling, kBlending, false>;
}

template <class Spans, Sampling kSampling>
SpanFunction ForBlending(Blending blending, bool gouraud) {
  switch (blending) {
    case Blending::kAlpha:
      return ForColour<Spans, kSampling, Blending::kAlpha>(gouraud);
    case Blending::kAdditive:
      return ForColour<Spans, kSampling, Blending::kAdditive>(gouraud);
    case Blending::kReplace:
      break;
  }
  return ForColour<Spans, kSampling, Blending::kReplace>(gouraud);
}

template <class Spans>
SpanFunction ForSampling(Sampling sampling, Blending blending, bool gouraud) {
  switch (sampling) {
    case Sampling::kPoint:
      return ForBlending<Spans, Sampling::kPoint>(blending, gouraud);
    case Sampling::kLinear:
      return ForBlending<Spans, Sampling::kLinear>(blending, gouraud);
    case Sampling::kDiffuseOnly:
      break;
  }
  return ForBlending<Spans, Sampling::kDiffuseOnly>(blending, gouraud);
}

}  // namespace
}  // namespace soft
