// text_ring_test.cpp -- where the ring's glyphs stand on the first frame, which positions
// draw nothing, and how the ring turns.
#include "scene/text_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/glyphs.h"
#include "gfx/sprite.h"
#include "testing/scene_device_fixture.h"

namespace {

class TextRingTest : public SceneDeviceTest {
 protected:
  void SetUp() override {
    SceneDeviceTest::SetUp();
    font16 = &SolidPicture(640, 16, 0xFFFFFFFFu);
  }

  // The quad DrawGlyph16 makes for `c` centred at (x, y) with `angle`.
  void ExpectGlyph(const std::vector<TracedVertex>& quad, int x, int y, char c, int angle) {
    gfx::SpriteQuad glyph;
    glyph.x = static_cast<float>(x);
    glyph.y = static_cast<float>(y);
    glyph.width = 8;
    glyph.height = 24;
    glyph.pivotX = 4;
    glyph.pivotY = 12;
    glyph.srcX = gfx::FindGlyphCell(gfx::Font16Charset, c) * 16;
    glyph.srcWidth = 15;
    glyph.srcHeight = 16;
    glyph.angle = angle;
    glyph.alpha = 24;
    core::SpriteVertex expected[4];
    gfx::BuildSpriteVertices(tables_, *font16, glyph, expected);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(quad[k].x, expected[k].x) << c << " corner " << k;
      EXPECT_EQ(quad[k].y, expected[k].y) << c << " corner " << k;
      EXPECT_EQ(quad[k].u, expected[k].u) << c << " corner " << k;
      EXPECT_EQ(quad[k].diffuse, 0x18FFFFFFu);
    }
  }

  const gfx::ImageTexture* font16 = nullptr;
  scene::TextRing ring;
};

TEST(RingText, HoldsThe31CharactersAndANul) {
  EXPECT_EQ(std::string(scene::ringText, 32), std::string("KESTRAN - INTRO - DIVISION --- \0", 32));
}

TEST_F(TextRingTest, FirstFrameDrawsTwoCopiesWithoutTheBlanks) {
  ring.Draw(Context(), *font16);
  const std::vector<std::string> lines = TakeTrace();
  EXPECT_EQ(lines[0], "SetTextureStageState 0 MAGFILTER 2");
  EXPECT_EQ(lines[1], "SetTextureStageState 0 MINFILTER 2");
  const auto quads = Quads(lines);
  ASSERT_EQ(quads.size(), 50u);  // 64 glyphs less 2 x (six spaces and the NUL)

  // Glyph i's quad, skipping the positions that draw nothing.
  const int kBlank[] = {7, 9, 15, 17, 26, 30, 31};
  std::vector<int> quadOfGlyph(64, -1);
  int next = 0;
  for (int i = 0; i < 64; ++i) {
    bool blank = false;
    for (int b : kBlank) blank = blank || (i & 31) == b;
    if (!blank) quadOfGlyph[i] = next++;
  }
  struct Case {
    int glyph;
    int x, y;
    char c;
    int angle;
  };
  const Case kCases[] = {
      {0, 576, 240, 'K', 1024},
      {16, 64, static_cast<int>(tables_.SineTable[2048] * 256.0f + 240.0f), '-', 3072},
      // Beyond the screen edges, under the bands: 496 below, -16 above.
      {8, static_cast<int>(tables_.CosineTable[1024] * 256.0f + 320.0f), 496, '-', 2048},
      {24, static_cast<int>(tables_.CosineTable[3072] * 256.0f + 320.0f), -16, 'O', 4096},
      {32, 576, 240, 'K', 5120},
  };
  for (const Case& c : kCases) {
    ASSERT_GE(quadOfGlyph[c.glyph], 0);
    ExpectGlyph(quads[quadOfGlyph[c.glyph]], c.x, c.y, c.c, c.angle);
  }
}

TEST_F(TextRingTest, TurnsCounterClockwiseAndComesBackAfter1024Frames) {
  ring.Draw(Context(), *font16);
  EXPECT_EQ(ring.ringAngle, -4);
  TakeTrace();
  ring.Draw(Context(), *font16);
  const auto second = Quads(TakeTrace());
  // Glyph 0 on the second frame stands at position angle 4092, just above the right end.
  ExpectGlyph(second[0], static_cast<int>(tables_.CosineTable[4092] * 256.0f + 320.0f),
              static_cast<int>(tables_.SineTable[4092] * 256.0f + 240.0f), 'K', -4 + 1024);
  EXPECT_LT(static_cast<int>(tables_.SineTable[4092] * 256.0f + 240.0f), 240);

  ring.ringAngle = 0;
  ring.Draw(Context(), *font16);
  const auto first = Quads(TakeTrace());
  ring.ringAngle = -4096;
  ring.Draw(Context(), *font16);
  const auto turned = Quads(TakeTrace());
  ASSERT_EQ(first.size(), turned.size());
  for (size_t i = 0; i < first.size(); ++i) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(first[i][k].x, turned[i][k].x);
      EXPECT_EQ(first[i][k].y, turned[i][k].y);
    }
  }
}

// After 2^29 frames the angle steps from the lowest 32-bit value to the highest; the ring
// carries on from where it stood, without any arithmetic leaving the 32-bit range.
TEST_F(TextRingTest, KeepsTurningWhenTheAngleWrapsAroundTheIntegerRange) {
  ring.ringAngle = -4;
  ring.Draw(Context(), *font16);
  const auto expected = Quads(TakeTrace());

  ring.ringAngle = INT32_MIN;
  ring.Draw(Context(), *font16);
  EXPECT_EQ(ring.ringAngle, INT32_MAX - 3);
  TakeTrace();
  ring.Draw(Context(), *font16);
  const auto wrapped = Quads(TakeTrace());

  ASSERT_EQ(expected.size(), wrapped.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(expected[i][k].x, wrapped[i][k].x) << "quad " << i;
      EXPECT_EQ(expected[i][k].y, wrapped[i][k].y) << "quad " << i;
    }
  }
}

}  // namespace
