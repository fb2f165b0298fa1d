// sine_scroller_test.cpp -- how the scroller's cells take in the text, its end markers and
// wrap, the rocking angle and the rainbow colours.
#include "scene/sine_scroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/glyphs.h"
#include "gfx/sprite.h"
#include "scene/colour_tables.h"
#include "testing/scene_device_fixture.h"

namespace {

class SineScrollerTest : public SceneDeviceTest {
 protected:
  void SetUp() override {
    SceneDeviceTest::SetUp();
    scene::BuildRainbowPalette(palette);
    font8 = &SolidPicture(512, 8, 0xFFFFFFFFu);
  }

  // Composes one frame; returns the quads drawn.
  std::vector<std::vector<TracedVertex>> Frame(const std::string& text) {
    scroller.Draw(Context(), *font8, palette, 420,
                  scene::ScrollerSource{text.data(), static_cast<int>(text.size())});
    return Quads(TakeTrace());
  }

  // The characters the cells take in over `count` re-entries (one every 24 frames).
  std::string Arrivals(const std::string& text, int count) {
    std::string arrived;
    for (int frame = 1; frame <= 24 * count; ++frame) {
      const int before = head;
      Frame(text);
      if (head != before) arrived += cells[before].glyph;
    }
    return arrived;
  }

  scene::SineScroller scroller;
  scene::ScrollerCell (&cells)[scene::kScrollerCellCount] = scroller.scrollerCells;
  int32_t& head = scroller.scrollerHead;
  uint32_t palette[scene::kColourTableSize];
  const gfx::ImageTexture* font8 = nullptr;
};

TEST_F(SineScrollerTest, FirstCharacterArrivesOnThe24thFrameAtTheRightEdge) {
  const std::string text = "HELLO r";
  for (int frame = 1; frame <= 23; ++frame) {
    EXPECT_TRUE(Frame(text).empty()) << "frame " << frame;
    EXPECT_EQ(cells[0].x, -frame);
  }
  EXPECT_TRUE(Frame(text).empty());
  EXPECT_EQ(cells[0].x, 648);
  EXPECT_EQ(cells[0].glyph, 'H');
  EXPECT_EQ(head, 1);
  EXPECT_EQ(scroller.scrollerTextPos, 1);
  EXPECT_EQ(cells[1].x, 0);
  // The next frame draws it, at 648, just beyond the right edge.
  const auto quads = Frame(text);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0][0].u,
            static_cast<float>(gfx::FindGlyphCell(gfx::Font8Charset, 'H') * 8) / 512.0f);
}

TEST_F(SineScrollerTest, EndMarkersAreNeverShownAndTheTextWraps) {
  struct Case {
    const char* name;
    std::string text;
    std::string arrivals;
  };
  const Case kCases[] = {
      {"lower-case r ends it", "AB  rXY", "AB  AB  AB"},
      {"NUL ends it", std::string("AB\0XY", 5), "ABABABABAB"},
      // The end of the buffer ends a text that has no marker.
      {"buffer end", "ABC", "ABCABCABCA"},
      // A marker in first place takes one blank cell at every wrap.
      {"r first", "rAB", "rABrABrABr"},
      {"NUL first", std::string("\0AB", 3), std::string("\0AB\0AB\0AB\0", 10)},
      {"two markers first", "rrAB", "rrrrrrrrrr"},
  };
  for (const Case& c : kCases) {
    scroller = scene::SineScroller();
    EXPECT_EQ(Arrivals(c.text, 10), c.arrivals) << c.name;
  }
}

TEST_F(SineScrollerTest, MarkersAndMissingGlyphsLeaveBlankCells) {
  const std::string text = "rAbB";  // 'r' and 'b' have no glyph; 'b' is not a marker
  for (int frame = 1; frame <= 24 * 4; ++frame) Frame(text);
  std::string glyphs;
  for (int i = 0; i < 4; ++i) glyphs += cells[i].glyph;
  EXPECT_EQ(glyphs, "rAbB");
  // Cells 0..3 are at 576, 600, 624, 648 now: only "A" and "B" make quads.
  const auto quads = Frame(text);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0][0].u,
            static_cast<float>(gfx::FindGlyphCell(gfx::Font8Charset, 'A') * 8) / 512.0f);
  EXPECT_EQ(quads[1][0].u,
            static_cast<float>(gfx::FindGlyphCell(gfx::Font8Charset, 'B') * 8) / 512.0f);
}

// Every glyph of a frame is turned by the same angle: a quarter turn clockwise on the 33rd
// frame, a quarter turn back (3072) on the 97th.
TEST_F(SineScrollerTest, GlyphsRockTogetherAQuarterTurnEitherWay) {
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZr";
  struct Case {
    int frame;
    int angle;
  };
  const Case kCases[] = {{33, 1024}, {65, 0}, {97, 3072}};
  int frame = 0;
  for (const Case& c : kCases) {
    while (frame < c.frame - 1) {
      Frame(text);
      ++frame;
    }
    // The cells as this frame draws them, leftmost first.
    std::vector<int> drawnX;
    for (int i = 0; i < scene::kScrollerCellCount; ++i) {
      const scene::ScrollerCell& cell = cells[(head + i) % scene::kScrollerCellCount];
      if (cell.glyph != ' ') drawnX.push_back(cell.x);
    }
    const auto quads = Frame(text);
    ++frame;
    ASSERT_EQ(quads.size(), drawnX.size());
    ASSERT_FALSE(quads.empty());
    for (size_t i = 0; i < quads.size(); ++i) {
      gfx::SpriteQuad glyph;
      glyph.x = static_cast<float>(drawnX[i]);
      glyph.y = 420.0f;
      glyph.width = glyph.height = 16;
      glyph.pivotX = glyph.pivotY = 8;
      glyph.srcWidth = glyph.srcHeight = 8;
      glyph.angle = c.angle;
      core::SpriteVertex expected[4];
      gfx::BuildSpriteVertices(tables_, *font8, glyph, expected);
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(quads[i][k].x, expected[k].x) << "frame " << c.frame << " corner " << k;
        EXPECT_EQ(quads[i][k].y, expected[k].y) << "frame " << c.frame << " corner " << k;
      }
    }
  }
}

TEST_F(SineScrollerTest, ColourFollowsPositionAndDriftsOneEntryAFrame) {
  const std::string text = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAr";
  for (int frame = 1; frame <= 24 * 30; ++frame) Frame(text);
  const int phase = scroller.scrollerColourPhase;
  int drawnX[scene::kScrollerCellCount];
  for (int i = 0; i < scene::kScrollerCellCount; ++i)
    drawnX[i] = cells[(head + i) % scene::kScrollerCellCount].x;
  const auto quads = Frame(text);
  ASSERT_EQ(quads.size(), 28u);
  for (int i = 0; i < 28; ++i) {
    EXPECT_EQ(quads[i][0].diffuse, palette[(((drawnX[i] + 24) >> 2) + phase) & 255]) << "glyph " << i;
  }
  EXPECT_EQ(scroller.scrollerColourPhase, (phase - 1) & 255);
}

}  // namespace
