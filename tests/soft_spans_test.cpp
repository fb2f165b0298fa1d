// soft_spans_test.cpp -- the fast spans of the software device (several pixels a step, clamp-free
// interiors, skipped transparent texels, fills) against the portable one-pixel reference, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/soft/pixel_lanes.h"
#include "platform/soft/pixel_memory.h"
#include "platform/soft/pixel_scale.h"
#include "platform/soft/rasterizer.h"
#include "platform/soft/soft_texture.h"
#include "platform/soft/span_functions.h"
#include "testing/test_random.h"

namespace {

// The faster paths this machine has (the web build: WebAssembly SIMD); each must match the reference
// bit for bit.
std::vector<soft::SpanPath> FastPaths() {
  std::vector<soft::SpanPath> paths;
  for (const soft::SpanPath path :
       {soft::SpanPath::kSse2, soft::SpanPath::kAvx2, soft::SpanPath::kWasmSimd}) {
    if (soft::HasSpanPath(path)) paths.push_back(path);
  }
  return paths;
}

int64_t Texels(double texels) { return static_cast<int64_t>(texels * 4294967296.0); }

// Whether every tap index of `count` pixels from `start` by `step` lies in 0..size-1.
bool TapsInside(soft::Sampling sampling, int64_t start, int64_t step, int count, int size) {
  for (int i = 0; i < count; ++i) {
    const int64_t sample = (start + i * step + (int64_t{1} << 23)) >> 24;  // 8 fraction bits
    const int64_t index = sampling == soft::Sampling::kLinear ? (sample - 128) >> 8 : sample >> 8;
    const int64_t reach = sampling == soft::Sampling::kLinear ? 1 : 0;
    if (index < 0 || index + reach > size - 1) return false;
  }
  return true;
}

TEST(SoftSpans, FastSpansMatchTheReferenceBitForBit) {
  const soft::Sampling samplings[] = {soft::Sampling::kDiffuseOnly, soft::Sampling::kPoint,
                                      soft::Sampling::kLinear};
  const soft::Blending blendings[] = {soft::Blending::kReplace, soft::Blending::kAlpha,
                                      soft::Blending::kAdditive};
  const int sizes[][2] = {{1, 1}, {2, 1}, {3, 2}, {17, 9}, {64, 16}, {5, 40}};
  TestRandom random(12345);
  for (const soft::Sampling sampling : samplings) {
    for (const soft::Blending blending : blendings) {
      for (const bool gouraud : {false, true}) {
        const soft::SpanFunction reference =
            soft::SelectSpanFunction(sampling, blending, gouraud, soft::SpanPath::kReference);
        for (int trial = 0; trial < 3000; ++trial) {
          const int* size = sizes[random.Below(6)];
          std::vector<uint32_t> texels(static_cast<size_t>(size[0]) * size[1]);
          // Mostly transparent pictures with opaque islands, like the show's glyphs and balls.
          for (uint32_t& texel : texels)
            texel = random.Below(3) == 0 ? random.Colour() : random.Next() & 0xFFFFFF;
          if (trial % 3 == 0) {  // transparent margins of varying width, whole transparent rows
            for (int y = 0; y < size[1]; ++y) {
              const int left = random.Below(size[0] + 1), right = random.Below(size[0] + 1);
              for (int x = 0; x < size[0]; ++x) {
                if (x < left || x > right) texels[y * size[0] + x] &= 0xFFFFFF;
              }
            }
          }
          // With the rows' visible extents (dt = 0 spans skip by them) and without.
          std::vector<soft::RowExtent> rows(size[1]);
          soft::FindRowExtents(texels.data(), size[0], size[1], size[0], rows.data());
          const soft::SpanTexture texture = {texels.data(), size[0], size[1], size[0],
                                             trial % 2 == 0 ? rows.data() : nullptr};
          soft::SpanAttributes start;
          // Starts a little outside to well inside; steps from minifying backwards to magnifying.
          start.s = Texels(random.Below(size[0] * 64 + 256) / 64.0 - 2.0) + random.Below(1 << 20);
          start.t = Texels(random.Below(size[1] * 64 + 256) / 64.0 - 2.0) + random.Below(1 << 20);
          const int stepKind = random.Below(3);
          start.ds = stepKind == 0 ? 0 : Texels((random.Below(4096) - 2048) / 1024.0) + random.Below(1 << 16);
          start.dt = stepKind == 1 ? 0 : Texels((random.Below(1024) - 512) / 1024.0) + random.Below(1 << 16);
          if (trial % 500 == 0) start.s = int64_t{1} << 61;  // beyond the range the interior search covers
          start.diffuse = random.Colour();
          for (int c = 0; c < 4; ++c) {
            start.colour[c] = static_cast<int64_t>(random.Below(300 << 16)) - (20 << 16);
            start.dcolour[c] = static_cast<int64_t>(random.Below(8 << 16)) - (4 << 16);
          }
          const int count = 1 + random.Below(trial % 10 == 0 ? 640 : 40);
          // The rasterizer's promise that no tap needs clamping along an axis, given where it holds.
          if (trial % 500 != 0 && random.Below(2) == 0) {
            start.columnsInside = TapsInside(sampling, start.s, start.ds, count, size[0]);
            start.rowsInside = TapsInside(sampling, start.t, start.dt, count, size[1]);
          }
          std::vector<uint32_t> expected(count + 2);
          for (uint32_t& pixel : expected) pixel = random.Colour();
          const std::vector<uint32_t> before = expected;
          // One pixel past the span on either side must stay as it was.
          reference(expected.data() + 1, count, texture, start);
          for (const soft::SpanPath path : FastPaths()) {
            std::vector<uint32_t> actual = before;
            soft::SelectSpanFunction(sampling, blending, gouraud, path)(actual.data() + 1, count, texture,
                                                                        start);
            ASSERT_EQ(actual, expected)
                << "path " << static_cast<int>(path) << " sampling " << static_cast<int>(sampling)
                << " blending " << static_cast<int>(blending) << " gouraud " << gouraud << " trial " << trial;
          }
        }
      }
    }
  }
}

// Whole triangles: what the rasterizer tells the fast spans about a triangle (no clamping needed
// along an axis) must hold for every pixel it covers. Quads like the show's sprites, stretched and
// rotated, with corners on, just inside and just outside the texture's edges, and random slivers.
TEST(SoftSpans, FastTrianglesMatchTheReferenceBitForBit) {
  TestRandom random(777);
  const int sizes[][2] = {{8, 8}, {17, 5}, {64, 12}, {3, 40}};
  const float edges[] = {0.0f, 0.005f, 0.25f, 0.4980f, 0.4990f, 0.5f, 0.5010f, 0.52f, 1.0f};
  constexpr int kWidth = 96, kHeight = 64;
  for (int trial = 0; trial < 4000; ++trial) {
    const int* size = sizes[random.Below(4)];
    soft::SoftTexture* texture = soft::SoftTexture::Create(size[0], size[1], dx::D3DFMT_A8R8G8B8);
    dx::LockedRect locked = {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), dx::S_OK);
    for (int y = 0; y < size[1]; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < size[0]; ++x)
        row[x] = random.Below(3) == 0 ? random.Colour() : random.Next() & 0xFFFFFF;
    }
    texture->UnlockRect(0);
    soft::RasterState state;
    state.texture = random.Below(8) == 0 ? nullptr : texture;
    state.magnifyFilter = state.minifyFilter =
        random.Below(2) ? soft::Sampling::kLinear : soft::Sampling::kPoint;
    state.blending = static_cast<soft::Blending>(random.Below(3));
    state.culling = soft::Culling::kNone;
    // A texture coordinate on, or a hair either side of, a margin from an edge of the texture.
    auto coordinate = [&](int texels) {
      const float margin = edges[random.Below(9)] / static_cast<float>(texels);
      const float hair = static_cast<float>(random.Below(5) - 2) * 1e-6f;
      return random.Below(2) ? margin + hair : 1.0f - margin + hair;
    };
    soft::RasterVertex corners[4];
    // Corners between pixel centres, as the show places its quads, or on them (sampled exactly there).
    const float shift = random.Below(2) ? 0.5f : 0.0f;
    const float x = static_cast<float>(random.Below(kWidth + 20) - 10) - shift;
    const float y = static_cast<float>(random.Below(kHeight + 20) - 10) - shift;
    const float w = static_cast<float>(1 + random.Below(40)), h = static_cast<float>(1 + random.Below(30));
    const float angle = random.Below(3) == 0 ? static_cast<float>(random.Below(628)) / 100.0f : 0.0f;
    const float u0 = coordinate(size[0]), u1 = coordinate(size[0]);
    const float v0 = coordinate(size[1]), v1 = coordinate(size[1]);
    const uint32_t diffuse = random.Colour();
    for (int n = 0; n < 4; ++n) {
      const float dx = (n & 1) ? w : 0.0f, dy = (n & 2) ? h : 0.0f;
      corners[n].x = x + dx * std::cos(angle) - dy * std::sin(angle);
      corners[n].y = y + dx * std::sin(angle) + dy * std::cos(angle);
      corners[n].u = (n & 1) ? u1 : u0;
      corners[n].v = (n & 2) ? v1 : v0;
      corners[n].diffuse = diffuse;
    }
    if (random.Below(4) == 0) {  // a random triangle instead of a quad
      for (soft::RasterVertex& corner : corners) {
        corner.x = static_cast<float>(random.Below(kWidth * 16)) / 16.0f;
        corner.y = static_cast<float>(random.Below(kHeight * 16)) / 16.0f;
      }
    }
    std::vector<uint32_t> expected(kWidth * kHeight);
    for (uint32_t& pixel : expected) pixel = random.Colour();
    const std::vector<uint32_t> before = expected;
    auto draw = [&](std::vector<uint32_t>* pixels, soft::SpanPath path) {
      const soft::RasterTarget target = {pixels->data(), kWidth, kHeight, kWidth};
      state.spans = path;
      soft::DrawTriangle(target, state, corners[0], corners[1], corners[2]);
      soft::DrawTriangle(target, state, corners[2], corners[1], corners[3]);
    };
    draw(&expected, soft::SpanPath::kReference);
    for (const soft::SpanPath path : FastPaths()) {
      std::vector<uint32_t> actual = before;
      draw(&actual, path);
      ASSERT_EQ(actual, expected) << "path " << static_cast<int>(path) << " trial " << trial;
    }
    texture->Release();
  }
}

#if SOFT_HAVE_SSE2
// The lanes' rounding by multiply-high against the plain formula, for every value it is given.
TEST(SoftSpans, LaneRoundingIsExactOverItsWholeRange) {
  for (uint32_t x = 0; x <= 255 * 255; x += 8) {
    alignas(16) uint16_t in[8], out[8];
    for (uint32_t k = 0; k < 8; ++k) in[k] = static_cast<uint16_t>(std::min(x + k, 255u * 255u));
    _mm_store_si128(reinterpret_cast<__m128i*>(out),
                    soft::Round255Lanes(_mm_load_si128(reinterpret_cast<const __m128i*>(in))));
    for (int k = 0; k < 8; ++k) ASSERT_EQ(out[k], soft::Round255(in[k])) << in[k];
  }
}
#endif

TEST(SoftSpans, FillSetsExactlyItsPixels) {
  // The cold fill reads ahead by 4096 pixels: counts on both sides of that as well.
  constexpr int kSize = 5000;
  for (const auto fill : {&soft::FillPixels, &soft::FillColdPixels}) {
    for (int offset = 0; offset < 4; ++offset) {
      for (int count : {0, 1, 3, 4, 5, 15, 16, 17, 33, 640, 4095, 4112, 4113, 4990}) {
        std::vector<uint32_t> pixels(kSize, 0x12345678u);
        fill(pixels.data() + offset, count, 0xFF000000u);
        for (int i = 0; i < kSize; ++i) {
          const bool inside = i >= offset && i < offset + count;
          ASSERT_EQ(pixels[i], inside ? 0xFF000000u : 0x12345678u) << offset << " " << count << " " << i;
        }
      }
    }
  }
}

TEST(SoftPixels, EnlargeWholeRepeatsEachPixelAndStaysInItsRect) {
  const int width = 7, height = 3, sourcePitch = 9;
  std::vector<uint32_t> source(sourcePitch * height);
  for (size_t i = 0; i < source.size(); ++i) source[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
  // Pitches and offsets both aligned (the streamed path for factor 2) and not.
  for (const int extra : {5, 10}) {
    const int offset = extra == 10 ? 4 : 2;
    for (int factor = 1; factor <= 3; ++factor) {
      const int targetPitch = width * factor + extra;
      std::vector<uint32_t> target(targetPitch * (height * factor + 1), 0xDEADBEEFu);
      soft::EnlargeWhole(source.data(), width, height, sourcePitch, target.data() + offset, targetPitch,
                         factor);
      for (int y = 0; y < height * factor + 1; ++y) {
        for (int x = 0; x < targetPitch; ++x) {
          const int sx = x - offset;
          const bool inside = sx >= 0 && sx < width * factor && y < height * factor;
          const uint32_t expected = inside ? source[(y / factor) * sourcePitch + sx / factor] : 0xDEADBEEFu;
          ASSERT_EQ(target[y * targetPitch + x], expected) << factor << " " << x << "," << y;
        }
      }
    }
  }
}

// The pool hands out zeroed blocks on 64-byte lines until it is full; a texture that finds no room
// takes its texels from the heap, and one placed in the pool keeps it alive after its other holders.
TEST(SoftPixels, PoolGivesZeroedLinesAndTexturesOutliveItsOtherHolders) {
  auto pool = std::make_shared<soft::PixelPool>(4096);
  uint32_t* const first = pool->Take(5);
  uint32_t* const second = pool->Take(100);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 64, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 64, 0u);
  EXPECT_GE(second, first + 5);
  EXPECT_TRUE(std::all_of(second, second + 100, [](uint32_t pixel) { return pixel == 0; }));
  EXPECT_EQ(pool->Take(4096), nullptr);

  soft::SoftTexture* const inPool = soft::SoftTexture::Create(16, 16, dx::D3DFMT_A8R8G8B8, pool);
  soft::SoftTexture* const onHeap = soft::SoftTexture::Create(64, 64, dx::D3DFMT_A8R8G8B8, pool);  // too big
  ASSERT_NE(inPool, nullptr);
  ASSERT_NE(onHeap, nullptr);
  EXPECT_GE(inPool->Texels(), second + 100);  // the pool's next line
  EXPECT_EQ(reinterpret_cast<uintptr_t>(inPool->Texels()) % 64, 0u);
  EXPECT_TRUE(onHeap->Texels() + 64 * 64 <= first || onHeap->Texels() >= inPool->Texels() + 16 * 16);
  pool.reset();
  for (soft::SoftTexture* texture : {inPool, onHeap}) {
    dx::LockedRect locked = {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), dx::S_OK);
    auto* const texels = static_cast<uint32_t*>(locked.pBits);
    const int count = texture->Width() * texture->Height();
    EXPECT_TRUE(std::all_of(texels, texels + count, [](uint32_t texel) { return texel == 0; }));
    texels[count - 1] = 0xFF123456u;
    texture->UnlockRect(0);
    EXPECT_EQ(texture->Texels()[count - 1], 0xFF123456u);
    texture->Release();
  }
}

}  // namespace
