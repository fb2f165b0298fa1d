// pixel_fill.cpp -- runs of pixels set to one colour: the clear of the back buffer and the opaque
// flat spans, sixteen pixels a store loop where the machine has SSE2.
#include <cstdint>

#include "platform/soft/pixel_lanes.h"
#include "platform/soft/span_functions.h"

namespace soft {
namespace {

// How far ahead FillColdPixels asks for lines, in pixels (16 KB): far enough to cover a miss that
// needs a page walk as well, near enough to stay well inside the caches.
constexpr int kColdReadAhead = 4096;

// kAhead: how many pixels ahead of the stores to ask for lines; 0 asks for none.
template <int kAhead>
void Fill(uint32_t* pixels, int count, uint32_t colour) {
  int i = 0;
#if SOFT_HAVE_SSE2
  while (i < count && (reinterpret_cast<uintptr_t>(pixels + i) & 15) != 0) pixels[i++] = colour;
  const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
  for (; i + 16 <= count; i += 16) {
    if constexpr (kAhead > 0) {
      if (i + kAhead < count) _mm_prefetch(reinterpret_cast<const char*>(pixels + i + kAhead), _MM_HINT_T0);
    }
    __m128i* out = reinterpret_cast<__m128i*>(pixels + i);
    _mm_store_si128(out, four);
    _mm_store_si128(out + 1, four);
    _mm_store_si128(out + 2, four);
    _mm_store_si128(out + 3, four);
  }
  for (; i + 4 <= count; i += 4) _mm_store_si128(reinterpret_cast<__m128i*>(pixels + i), four);
#endif
  for (; i < count; ++i) pixels[i] = colour;
}

}  // namespace

void FillPixels(uint32_t* pixels, int count, uint32_t colour) { Fill<0>(pixels, count, colour); }

void FillColdPixels(uint32_t* pixels, int count, uint32_t colour) {
  Fill<kColdReadAhead>(pixels, count, colour);
}

}  // namespace soft
