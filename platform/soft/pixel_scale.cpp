// pixel_scale.cpp -- the enlargement: each source row widened once and written to all the rows it
// covers. The target is usually a window's shared image that nothing here reads back, so the SSE2
// path writes around the caches.
#include "platform/soft/pixel_scale.h"

#include <cstddef>
#include <cstring>

#include "platform/soft/pixel_lanes.h"

namespace soft {
namespace {

void WidenRow(const uint32_t* source, int width, uint32_t* target, int factor) {
  for (int x = 0; x < width; ++x) {
    for (int k = 0; k < factor; ++k) target[static_cast<ptrdiff_t>(x) * factor + k] = source[x];
  }
}

#if SOFT_HAVE_SSE2
// Factor 2 into 16-byte aligned rows: four source pixels give two streamed stores in each of two rows.
void DoubleRowsStreamed(const uint32_t* source, int width, uint32_t* upper, uint32_t* lower) {
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
    const __m128i left = _mm_unpacklo_epi32(four, four), right = _mm_unpackhi_epi32(four, four);
    _mm_stream_si128(reinterpret_cast<__m128i*>(upper + 2 * x), left);
    _mm_stream_si128(reinterpret_cast<__m128i*>(upper + 2 * x + 4), right);
    _mm_stream_si128(reinterpret_cast<__m128i*>(lower + 2 * x), left);
    _mm_stream_si128(reinterpret_cast<__m128i*>(lower + 2 * x + 4), right);
  }
  for (; x < width; ++x) upper[2 * x] = upper[2 * x + 1] = lower[2 * x] = lower[2 * x + 1] = source[x];
}
#endif

}  // namespace

void EnlargeWhole(const uint32_t* source, int width, int height, int sourcePitch, uint32_t* target,
                  int targetPitch, int factor) {
#if SOFT_HAVE_SSE2
  if (factor == 2 && (reinterpret_cast<uintptr_t>(target) & 15) == 0 && (targetPitch & 3) == 0) {
    for (int y = 0; y < height; ++y) {
      uint32_t* upper = target + static_cast<ptrdiff_t>(y) * 2 * targetPitch;
      DoubleRowsStreamed(source + static_cast<ptrdiff_t>(y) * sourcePitch, width, upper, upper + targetPitch);
    }
    _mm_sfence();  // the streamed stores are done before anyone is told to show them
    return;
  }
#endif
  const size_t rowBytes = static_cast<size_t>(width) * factor * sizeof(uint32_t);
  for (int y = 0; y < height; ++y) {
    uint32_t* first = target + static_cast<ptrdiff_t>(y) * factor * targetPitch;
    WidenRow(source + static_cast<ptrdiff_t>(y) * sourcePitch, width, first, factor);
    for (int k = 1; k < factor; ++k)
      std::memcpy(first + static_cast<ptrdiff_t>(k) * targetPitch, first, rowBytes);
  }
}

}  // namespace soft
