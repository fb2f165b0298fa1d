// raster_bars_test.cpp -- the colour tables, the copper texture and the bands and lines
// as they land in the back buffer.
#include "scene/raster_bars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/colour_tables.h"
#include "testing/scene_device_fixture.h"

namespace {

// Checks the two 256-entry colour tables as plain arrays first, then feeds the copper gradient to
// the layer drawing and checks what reaches the device. The fixture builds the gradient and the
// texture once per test, so each drawing test starts from the same state. Drawing is judged in
// three ways: by the texels in the locked texture, by the recorded device calls and their
// vertices, and by the pixels read back.
struct TableEntry {
  int index;
  uint32_t colour;
};

TEST(RainbowPalette, MatchesTheWorkedEntries) {
  uint32_t palette[scene::kColourTableSize];
  scene::BuildRainbowPalette(palette);
  const TableEntry kEntries[] = {
      {0, 0xFFFF0000u},   {41, 0xFFFFF600u},  {42, 0xFFFFFC00u},  {83, 0xFF09FC00u},
      {84, 0xFF03FC00u},  {126, 0xFF03FCFCu}, {168, 0xFF0300FCu}, {210, 0xFFFF00FCu},
      {251, 0xFFFF0006u}, {252, 0xFFFF0006u}, {255, 0xFFFF0006u},
  };
  for (const TableEntry& entry : kEntries) {
    EXPECT_EQ(palette[entry.index], entry.colour) << "entry " << entry.index;
  }
}

TEST(RainbowPalette, StepsOneComponentBySixBetweenNeighbours) {
  uint32_t palette[scene::kColourTableSize];
  scene::BuildRainbowPalette(palette);
  // Stops at 251 because the colour no longer changes after it: entries 252 and 255 hold the same
  // value as 251, so a step from 251 to 252 would count zero changed components.
  for (int n = 1; n < 252; ++n) {
    int changed = 0;
    // Visits blue, green and red at shifts 0, 8 and 16. Alpha is left out of the count and must
    // stay 0xFF.
    for (int shift = 0; shift <= 16; shift += 8) {
      const int before = (palette[n - 1] >> shift) & 0xFF;
      const int after = (palette[n] >> shift) & 0xFF;
      if (before != after) {
        ++changed;
        EXPECT_EQ(std::abs(after - before), 6) << "entry " << n;
      }
    }
    EXPECT_EQ(changed, 1) << "entry " << n;
    EXPECT_EQ(palette[n] >> 24, 0xFFu);
  }
}

TEST(ClampRgb, ClampsEachComponentToAByte) {
  int red = -7, green = 300, blue = 128;
  scene::ClampRgb(red, green, blue);
  EXPECT_EQ(red, 0);
  EXPECT_EQ(green, 255);
  EXPECT_EQ(blue, 128);
}

TEST(CopperGradient, RoundsItsRunningSumsEveryStep) {
  uint32_t gradient[scene::kColourTableSize];
  scene::BuildCopperGradient(gradient);
  // Entry 10 red 18 (not 19) and entry 20 red 38 (not 37) only come out of sums rounded
  // to single precision after every step.
  const TableEntry kEntries[] = {
      {0, 0xFF000000u},  {1, 0xFF010100u},   {2, 0xFF030300u},   {10, 0xFF121100u},  {20, 0xFF262200u},
      {50, 0xFF5F5400u}, {100, 0xFFBDA900u}, {127, 0xFFF1D700u}, {128, 0xFFF3D900u}, {255, 0xFF010100u},
  };
  for (const TableEntry& entry : kEntries) {
    EXPECT_EQ(gradient[entry.index], entry.colour) << "entry " << entry.index;
  }
}

TEST(CopperGradient, IsSymmetricAboutItsPeak) {
  uint32_t gradient[scene::kColourTableSize];
  scene::BuildCopperGradient(gradient);
  // Entry 0 has no partner, since its mirror would be 256, past the end of the table. The last
  // pair is 255 and 1, both 0xFF010100.
  for (int j = 1; j <= 127; ++j) EXPECT_EQ(gradient[128 + j], gradient[128 - j]) << "j = " << j;
}

class RasterBarsTest : public SceneDeviceTest {
 protected:
  // The gradient must be filled before the texture is created from it. The trace is taken and
  // dropped at the end, so a test's own TakeTrace starts with its own calls.
  void SetUp() override {
    SceneDeviceTest::SetUp();
    scene::BuildCopperGradient(gradient);
    bars.CreateCopperTexture(*device_, gradient);
    copper = bars.CopperTexture;
    TakeTrace();
  }

  // The fixture releases the texture itself, before the base class tears down. The null check
  // covers a setup that never got as far as storing the pointer.
  void TearDown() override {
    if (copper != nullptr) copper->Release();
    SceneDeviceTest::TearDown();
  }

  // Reads texel i of the top row, so i must stay below the texture's width. The value is copied
  // out before the unlock, because pBits is valid only while the lock is held.
  uint32_t Texel(int i) {
    dx::LockedRect locked = {};
    copper->LockRect(0, &locked, nullptr, 0);
    const uint32_t texel = static_cast<const uint32_t*>(locked.pBits)[i];
    copper->UnlockRect(0);
    return texel;
  }

  uint32_t gradient[scene::kColourTableSize];
  scene::RasterBars bars;
  dx::RenderTexture* copper = nullptr;
};

TEST_F(RasterBarsTest, FillRotatesTheGradientByTheOffset) {
  // Texel i takes gradient entry (i + 254) & 255, so the wrap falls between texels 1 and 2, and
  // texel 255 gets 509 & 255 = 253.
  scene::FillCopperTexture(copper, gradient, 254);
  EXPECT_EQ(Texel(0), gradient[254]);
  EXPECT_EQ(Texel(1), gradient[255]);
  EXPECT_EQ(Texel(2), gradient[0]);
  EXPECT_EQ(Texel(255), gradient[253]);
}

TEST_F(RasterBarsTest, OffsetAdvancesByThreeAFrameAndWraps) {
  // 86 is the first frame count that passes the end of the table: 86 * 3 = 258, which wraps to 2,
  // while 85 frames reach only 255.
  for (int frame = 0; frame < 86; ++frame) bars.Draw(*device_, scene::kSceneLayout, gradient);
  EXPECT_EQ(bars.copperOffset, 2);
}

TEST_F(RasterBarsTest, LayerIssuesBandsThenLinesInOrder) {
  bars.Draw(*device_, scene::kSceneLayout, gradient);
  const std::vector<std::string> lines = TakeTrace();
  // Each expected entry is the start of its line: draws and unlocks carry data after it.
  const std::vector<std::string> kBand = {"SetTexture 0 null",        "SetTextureStageState 0 COLOROP 1",
                                          "SetRenderState ZENABLE 0", "SetRenderState ALPHABLENDENABLE 0",
                                          "SetVertexShader 0x44",     "DrawPrimitiveUP 5 2 20 "};
  std::vector<std::string> expected = {"SetRenderState ALPHABLENDENABLE 0", "SetRenderState SRCBLEND 2",
                                       "SetRenderState DESTBLEND 1", "SetTextureStageState 0 MAGFILTER 1",
                                       "SetTextureStageState 0 MINFILTER 1"};
  expected.insert(expected.end(), kBand.begin(), kBand.end());
  expected.insert(expected.end(), kBand.begin(), kBand.end());
  const std::vector<std::string> kAlpha = {"SetRenderState ALPHABLENDENABLE 1", "SetRenderState SRCBLEND 5",
                                           "SetRenderState DESTBLEND 6"};
  expected.insert(expected.end(), kAlpha.begin(), kAlpha.end());
  // The base states: 16 device states, then alpha blending again.
  for (int i = 0; i < 10; ++i) expected.push_back("SetTextureStageState ");
  // These entries name only the call, so the test fixes the number and order of the base states
  // but not their values.
  for (int i = 0; i < 6; ++i) expected.push_back("SetRenderState ");
  expected.insert(expected.end(), kAlpha.begin(), kAlpha.end());
  expected.push_back("LockRect tex1");
  expected.push_back("UnlockRect tex1 crc32=");
  for (int line = 0; line < 2; ++line) {
    expected.push_back("SetTexture 0 tex1");
    expected.push_back("SetVertexShader 0x142");
    expected.push_back("DrawPrimitiveUP 5 2 24 ");
  }
  // Must stop the test on a mismatch, because the loop below indexes both lists by the same i.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].compare(0, expected[i].size(), expected[i]), 0) << i << ": " << lines[i];
  }
  const auto quads = Quads(lines);
  ASSERT_EQ(quads.size(), 4u);
  // Edges at half pixels put whole rows inside the bands: -0.5 to 113.5 covers rows 0 to 113, and
  // 381.5 to 479.5 covers rows 382 to 479. The copper lines then overwrite rows 112 and 383.
  EXPECT_EQ(quads[0][0].y, -0.5f);
  EXPECT_EQ(quads[0][3].y, 113.5f);
  EXPECT_EQ(quads[1][0].y, 381.5f);
  EXPECT_EQ(quads[1][3].y, 479.5f);
  EXPECT_EQ(quads[2][0].y, 112.0f);
  EXPECT_EQ(quads[3][0].y, 383.0f);
  // The lower line starts at the right end of the texture, which mirrors it against the upper one.
  EXPECT_EQ(quads[3][0].u, 1.0f);
}

// What the layer leaves in the back buffer is exact: black bands, one black row between
// each copper line and the open middle, the gradient from the left on top and from the
// right below, and the middle untouched.
TEST_F(RasterBarsTest, BandsAndCopperLinesLandOnTheirRows) {
  const uint32_t kBackground = 0xFF406080u;
  device_->Clear(0, nullptr, dx::D3DCLEAR_TARGET, kBackground, 1.0f, 0);
  // The pixels below are expected at offset 5, not 8, so Draw has to fill the texture before it
  // advances the offset.
  bars.copperOffset = 5;
  bars.Draw(*device_, scene::kSceneLayout, gradient);
  for (int y = 0; y < 480; ++y) {
    if (y == 112 || y == 383) continue;
    // Rows 113 and 382 count as black here: they are the band rows left between each copper line
    // and the middle.
    const uint32_t expected = (y >= 114 && y <= 381) ? kBackground : 0xFF000000u;
    EXPECT_EQ(CountRowPixelsNot(y, 0, 640, expected), 0) << "row " << y;
  }
  for (int x = 0; x < 640; ++x) {
    const int plain = 256 * x / 640;
    // At x = 0 the product gives 256, one past the last texel, so it is held at 255. At x = 639 it
    // gives 0.
    const int mirrored = std::min(255, 256 * (640 - x) / 640);
    // With offset 5, the leftmost pixel is gradient[5] on row 112 and gradient[(255 + 5) & 255] =
    // gradient[4] on row 383.
    ASSERT_EQ(Pixel(x, 112), gradient[(plain + 5) & 255]) << "x " << x;
    ASSERT_EQ(Pixel(x, 383), gradient[(mirrored + 5) & 255]) << "x " << x;
  }
}

TEST_F(RasterBarsTest, GradientRectOfHeightZeroDrawsNothing) {
  device_->Clear(0, nullptr, dx::D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
  scene::DrawGradientRect(*device_, 100, 0, 0, 640, 0xFF000000u, 0xFF000000u);
  // Black on a white background makes a stray row show up, and two rows either side of 100 are
  // checked as well in case rounding moves the edge.
  for (int y = 98; y < 103; ++y) EXPECT_EQ(CountRowPixelsNot(y, 0, 640, 0xFFFFFFFFu), 0);
}

}  // namespace
