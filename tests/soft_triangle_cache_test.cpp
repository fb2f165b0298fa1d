// soft_triangle_cache_test.cpp -- additive triangles replayed from the kept sums, alone or in
// groups of two, give exactly what drawing them one by one gives, frame after frame: over changing
// pixels, after the texture changes, when the pools run full and after compaction.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/soft/rasterizer.h"
#include "platform/soft/soft_texture.h"
#include "platform/soft/triangle_cache.h"
#include "testing/test_random.h"

namespace {

constexpr int kWidth = 96, kHeight = 64;

struct Triangle {
  soft::RasterVertex corners[3];
};

Triangle RandomTriangle(TestRandom& random, float reach) {
  Triangle triangle;
  const float x = random.Between(-10, kWidth), y = random.Between(-10, kHeight);
  for (soft::RasterVertex& corner : triangle.corners) {
    corner.x = x + random.Between(-reach, reach);
    corner.y = y + random.Between(-reach, reach);
    corner.u = random.Between(-0.1f, 1.1f);
    corner.v = random.Between(-0.1f, 1.1f);
    corner.diffuse = random.Next() | 0x40000000u;
  }
  return triangle;
}

void FillTexture(soft::SoftTexture* texture, TestRandom& random) {
  dx::LockedRect locked = {};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), dx::S_OK);
  for (int y = 0; y < texture->Height(); ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < texture->Width(); ++x)
      row[x] = random.Below(3) == 0 ? random.Next() : random.Next() & 0xFFFFFF;
  }
  texture->UnlockRect(0);
}

TEST(SoftTriangleCache, ReplayedTrianglesEqualDrawnOnes) {
  TestRandom random(4242);
  soft::SoftTexture* texture = soft::SoftTexture::Create(32, 16, dx::D3DFMT_A8R8G8B8);
  FillTexture(texture, random);
  std::vector<Triangle> page;  // drawn every frame, like a page of text
  for (int i = 0; i < 300; ++i) page.push_back(RandomTriangle(random, 12));
  soft::TriangleCache cache;
  std::vector<Triangle> large;
  soft::RasterState state;
  state.texture = texture;
  state.blending = soft::Blending::kAdditive;
  state.culling = soft::Culling::kNone;
  for (int frame = 0; frame < 40; ++frame) {
    state.magnifyFilter = state.minifyFilter =
        frame % 7 < 4 ? soft::Sampling::kLinear : soft::Sampling::kPoint;
    if (frame == 9) FillTexture(texture, random);  // the kept sums of the old texels no longer apply
    std::vector<uint32_t> expected(kWidth * kHeight);
    for (uint32_t& pixel : expected) pixel = random.Next();
    std::vector<uint32_t> actual = expected;
    std::vector<Triangle> triangles;
    for (const Triangle& triangle : page) {
      if (frame < 20 || random.Below(3) != 0) triangles.push_back(triangle);
    }
    // New ones each frame (drawn, never kept); in two frames running, large ones enough to run
    // the pools full once they are kept.
    for (int i = 0; i < 20; ++i) triangles.push_back(RandomTriangle(random, 12));
    if (frame % 10 == 4) {
      large.clear();
      for (int i = 0; i < 60; ++i) {  // each covers the whole target: 60 are more than the sums pool
        Triangle triangle = RandomTriangle(random, 12);
        const float corners[3][2] = {{-200, -200}, {600, -200}, {-200, 600}};
        for (int n = 0; n < 3; ++n) {
          triangle.corners[n].x = corners[n][0];
          triangle.corners[n].y = corners[n][1];
        }
        large.push_back(triangle);
      }
    }
    if (frame % 10 == 4 || frame % 10 == 5) triangles.insert(triangles.end(), large.begin(), large.end());
    // Drawn one by one without keeping, and with keeping in groups of one and two (a quad's two
    // triangles, or two that overlap: their sums add up before they meet the pixels).
    for (size_t i = 0; i < triangles.size();) {
      const size_t group = (i / 3) % 2 == 0 || i + 1 == triangles.size() ? 1 : 2;
      soft::TriangleCorners corners[2];
      for (size_t n = 0; n < group; ++n) {
        const soft::RasterVertex* c = triangles[i + n].corners;
        corners[n] = {{&c[0], &c[1], &c[2]}};
        soft::DrawTriangle({expected.data(), kWidth, kHeight, kWidth}, state, c[0], c[1], c[2]);
      }
      soft::RasterState kept = state;
      kept.cache = &cache;
      soft::DrawTriangles({actual.data(), kWidth, kHeight, kWidth}, kept, corners, static_cast<int>(group));
      i += group;
    }
    ASSERT_EQ(actual, expected) << "frame " << frame;
    cache.EndFrame();
    ASSERT_LE(cache.EntryCount(), 2048);
  }
  texture->Release();
}

TEST(SoftTriangleCache, AddSaturatedClampsEachChannel) {
  const uint32_t pixels[] = {0x00000000u, 0xFF80017Fu, 0x12345678u, 0xFFFFFFFFu, 0x01020304u};
  const uint32_t sums[] = {0xFFFFFFFFu, 0x0180FF81u, 0x01010101u, 0x00000000u, 0xFEFDFCFBu};
  const uint32_t expected[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0x13355779u, 0xFFFFFFFFu, 0xFFFFFFFFu};
  for (int count = 0; count <= 5; ++count) {  // every tail length of the steps of four, two and one
    uint32_t out[6] = {};
    for (int i = 0; i < 5; ++i) out[i] = pixels[i];
    out[5] = 0xDEADBEEFu;
    soft::AddSaturated(out, sums, count);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], i < count ? expected[i] : pixels[i]) << count << " " << i;
    EXPECT_EQ(out[5], 0xDEADBEEFu);
  }
}

}  // namespace
