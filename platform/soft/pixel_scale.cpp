// pixel_scale.cpp -- the enlargement: one widened row, then copies of it for the repeated rows.
#include "platform/soft/pixel_scale.h"

#include <cstddef>
#include <cstring>

#include "platform/soft/pixel_lanes.h"

namespace soft {
namespace {

void WidenRow(const uint32_t* source, int width, uint32_t* target, int factor) {
  int x = 0;
#if SOFT_HAVE_SSE2
  if (factor == 2) {
    for (; x + 4 <= width; x += 4) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 2 * x), _mm_unpacklo_epi32(four, four));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 2 * x + 4), _mm_unpackhi_epi32(four, four));
    }
  }
#endif
  for (; x < width; ++x) {
    for (int k = 0; k < factor; ++k) target[static_cast<ptrdiff_t>(x) * factor + k] = source[x];
  }
}

}  // namespace

void EnlargeWhole(const uint32_t* source, int width, int height, int sourcePitch, uint32_t* target,
                  int targetPitch, int factor) {
  const size_t rowBytes = static_cast<size_t>(width) * factor * sizeof(uint32_t);
  for (int y = 0; y < height; ++y) {
    uint32_t* first = target + static_cast<ptrdiff_t>(y) * factor * targetPitch;
    WidenRow(source + static_cast<ptrdiff_t>(y) * sourcePitch, width, first, factor);
    for (int k = 1; k < factor; ++k)
      std::memcpy(first + static_cast<ptrdiff_t>(k) * targetPitch, first, rowBytes);
  }
}

}  // namespace soft
