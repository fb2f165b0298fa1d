// pixel_scale.cpp -- the enlargement: each source row widened once and written to all the rows it
// covers. The target is usually a window's shared image that nothing here reads back, so the SSE2
// path writes around the caches. Most of a frame of the show is what the frame before showed: the
// changed enlargement compares each run of pixels with the frame the window holds and writes only
// the runs that differ, a fraction of the 4.9 MB a 2x frame is.
#include "platform/soft/pixel_scale.h"

#include <algorithm>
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

namespace {

// True when the kChangeRun pixels at a and b differ.
bool RunDiffers(const uint32_t* a, const uint32_t* b) {
#if SOFT_HAVE_SSE2
  static_assert(kChangeRun == 8, "two 16-byte halves");
  const __m128i* x = reinterpret_cast<const __m128i*>(a);
  const __m128i* y = reinterpret_cast<const __m128i*>(b);
  const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(x), _mm_loadu_si128(y)),
                                     _mm_cmpeq_epi32(_mm_loadu_si128(x + 1), _mm_loadu_si128(y + 1)));
  return _mm_movemask_epi8(same) != 0xFFFF;
#else
  return std::memcmp(a, b, kChangeRun * sizeof(uint32_t)) != 0;
#endif
}

// Pixels [x, x + count) of one source row into the factor rows they cover.
void EnlargeRun(const uint32_t* source, int x, int count, uint32_t* target, int targetPitch, int factor) {
  uint32_t* first = target + static_cast<ptrdiff_t>(x) * factor;
#if SOFT_HAVE_SSE2
  if (factor == 2 && (reinterpret_cast<uintptr_t>(first) & 15) == 0 && (targetPitch & 3) == 0) {
    DoubleRowsStreamed(source + x, count, first, first + targetPitch);
    return;
  }
#endif
  WidenRow(source + x, count, first, factor);
  for (int k = 1; k < factor; ++k) {
    std::memcpy(first + static_cast<ptrdiff_t>(k) * targetPitch, first,
                static_cast<size_t>(count) * factor * sizeof(uint32_t));
  }
}

}  // namespace

int EnlargeChanged(const uint32_t* source, int width, int height, int sourcePitch, uint32_t* shown,
                   uint32_t* target, int targetPitch, int factor, ChangedColumns* bands) {
  int written = 0;
  for (int band = 0; band * kChangeBandRows < height; ++band) bands[band] = ChangedColumns{};
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = source + static_cast<ptrdiff_t>(y) * sourcePitch;
    uint32_t* before = shown + static_cast<ptrdiff_t>(y) * width;
    uint32_t* out = target + static_cast<ptrdiff_t>(y) * factor * targetPitch;
    int first = width, last = 0;
    for (int x = 0; x < width; x += kChangeRun) {
      const int count = std::min(kChangeRun, width - x);
      const bool differs = count == kChangeRun
                               ? RunDiffers(row + x, before + x)
                               : std::memcmp(row + x, before + x, count * sizeof(uint32_t)) != 0;
      if (!differs) continue;
      EnlargeRun(row, x, count, out, targetPitch, factor);
      std::memcpy(before + x, row + x, count * sizeof(uint32_t));
      first = std::min(first, x);
      last = x + count;
      ++written;
    }
    if (first < last) {
      ChangedColumns& band = bands[y / kChangeBandRows];
      if (band.first == band.last) {
        band = ChangedColumns{first, last};
      } else {
        band.first = std::min(band.first, first);
        band.last = std::max(band.last, last);
      }
    }
  }
#if SOFT_HAVE_SSE2
  _mm_sfence();
#endif
  return written;
}

}  // namespace soft
