// span_sampling.h -- the fixed-point sampling every span file shares: from texel coordinates to
// sample positions, tap indices and their clamping.
#pragma once

#include <cstdint>

#include "platform/soft/span_functions.h"

// The fetches sit in the innermost loop; a call there costs more than the fetch.
#if defined(__GNUC__)
#define SOFT_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define SOFT_ALWAYS_INLINE inline
#endif

namespace soft {
// Internal linkage: the span files are compiled for different instruction sets, so each keeps its
// own copy. One shared inline copy would be whichever the linker kept, perhaps an AVX2 one.
namespace {

// Texel coordinates are sampled with 8 fraction bits, rounded to nearest.
constexpr int kSampleFractionBits = 8;
constexpr int kSampleShift = kTexelFractionBits - kSampleFractionBits;
constexpr int kHalfTexel = 1 << (kSampleFractionBits - 1);

// Inside the texture, (SampleCoordinate(s) - kHalfTexel) in one step: its index is bits 32 and up of
// s + kTapBias, its fraction bits 24 to 31.
constexpr int64_t kTapBias = (int64_t{1} << (kSampleShift - 1)) - (int64_t{kHalfTexel} << kSampleShift);

inline int SampleCoordinate(int64_t fixed) {
  return static_cast<int>((fixed + (int64_t{1} << (kSampleShift - 1))) >> kSampleShift);
}

inline int ClampIndex(int index, int size) { return index < 0 ? 0 : (index >= size ? size - 1 : index); }

}  // namespace
}  // namespace soft
