// sprite_test.cpp -- the corner and texture arithmetic of sprite quads, and the presets.
#include "gfx/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/sine_tables.h"
#include "gfx/render_presets.h"
#include "testing/scene_device_fixture.h"

namespace {

// Checks the vertex arithmetic without a device: the picture has a size but no texture behind it.
// Both helpers write their result to v, so a test that needs an earlier result must copy it first.
class SpriteVerticesTest : public ::testing::Test {
 protected:
  // The source rectangle is the same for every call, because the tests that use this helper look
  // at positions only.
  void Build(float x, float y, int width, int height, int pivotX, int pivotY, int angle) {
    gfx::SpriteQuad quad;
    quad.x = x;
    quad.y = y;
    quad.width = width;
    quad.height = height;
    quad.pivotX = pivotX;
    quad.pivotY = pivotY;
    quad.srcWidth = 64;
    quad.srcHeight = 64;
    quad.angle = angle;
    gfx::BuildSpriteVertices(tables, picture, quad, v);
  }

  // A quad cut from the picture's source rectangle (sx, sy, sw, sh), otherwise plain.
  void BuildSource(int srcX, int srcY, int srcWidth, int srcHeight) {
    // Position, pivot, angle and colour stay at SpriteQuad's defaults; the tests that call this
    // read only u and v.
    gfx::SpriteQuad quad;
    quad.width = quad.height = 64;
    quad.srcX = srcX;
    quad.srcY = srcY;
    quad.srcWidth = srcWidth;
    quad.srcHeight = srcHeight;
    gfx::BuildSpriteVertices(tables, picture, quad, v);
  }

  // Static, so the tables are built once and shared by all tests of the fixture; being const, no
  // test can change them for another.
  static const core::SineTables tables;
  // Both sizes are powers of two, so dividing texel positions by them is exact in float and the
  // texture coordinates can be compared with EXPECT_EQ.
  gfx::ImageTexture picture = MakePicture(256, 64);
  core::SpriteVertex v[4];

  static gfx::ImageTexture MakePicture(int width, int height) {
    gfx::ImageTexture texture;
    texture.width = width;
    texture.height = height;
    return texture;
  }
};

// A static member that is not inline needs this one definition outside the class, or the program
// would not link.
const core::SineTables SpriteVerticesTest::tables;

// Unturned, the corners sit half a pixel up and left of the pixel grid, measured from the
// pivot: strip order top-left, top-right, bottom-left, bottom-right.
TEST_F(SpriteVerticesTest, UnturnedCornersSitHalfAPixelUpAndLeftOfThePivotedRectangle) {
  struct Case {
    const char* name;
    float x, y;
    int width, height, pivotX, pivotY;
    float left, top, right, bottom;
  };
  // The left edge is x - pivotX - 0.5 and the right edge lies width further on. With the pivot
  // outside the quad that gives 10 + 6 - 0.5 = 15.5 and 19.5 across, and 10 - 8 - 0.5 = 1.5 and
  // 5.5 down.
  const Case kCases[] = {
      {"pivot at the top-left corner", 100.0f, 50.0f, 20, 10, 0, 0, 99.5f, 49.5f, 119.5f, 59.5f},
      {"pivot at the centre", 320.0f, 240.0f, 64, 32, 32, 16, 287.5f, 223.5f, 351.5f, 255.5f},
      {"pivot outside the quad", 10.0f, 10.0f, 4, 4, -6, 8, 15.5f, 1.5f, 19.5f, 5.5f},
  };
  for (const Case& c : kCases) {
    Build(c.x, c.y, c.width, c.height, c.pivotX, c.pivotY, 0);
    const float xs[4] = {c.left, c.right, c.left, c.right};
    const float ys[4] = {c.top, c.top, c.bottom, c.bottom};
    for (int k = 0; k < 4; ++k) {
      // Exact comparison works here because all expected values are multiples of a half, which
      // float holds without rounding.
      EXPECT_EQ(v[k].x, xs[k]) << c.name << " corner " << k;
      EXPECT_EQ(v[k].y, ys[k]) << c.name << " corner " << k;
      EXPECT_EQ(v[k].z, 1.0f) << c.name << " corner " << k;
    }
  }
}

// Quarter turns are clockwise on screen (y down): the top-left corner of an unturned quad
// goes to the top right at 1024, the bottom right at 2048, the bottom left at 3072. The
// single-precision tables are a little off at the quarter turns, hence the tolerance.
TEST_F(SpriteVerticesTest, QuarterTurnsTurnClockwiseAboutThePivot) {
  struct Case {
    int angle;
    float x0, y0;  // where corner 0 (offset -10.5, -10.5 from the pivot) lands
  };
  // A full turn is 4096 steps. With y pointing down, a clockwise quarter turn takes (x, y) to (-y,
  // x), so (-10.5, -10.5) goes to (10.5, -10.5) at 1024.
  const Case kCases[] = {
      {0, -10.5f, -10.5f}, {1024, 10.5f, -10.5f}, {2048, 10.5f, 10.5f}, {3072, -10.5f, 10.5f}};
  for (const Case& c : kCases) {
    Build(0.0f, 0.0f, 20, 20, 10, 10, c.angle);
    EXPECT_NEAR(v[0].x, c.x0, 1e-3f) << "angle " << c.angle;
    EXPECT_NEAR(v[0].y, c.y0, 1e-3f) << "angle " << c.angle;
  }
}

TEST_F(SpriteVerticesTest, AngleIsMaskedTo4096Steps) {
  core::SpriteVertex reference[4];
  // Each pair holds an angle and the value it must wrap to. Negative angles wrap upwards: -1 is
  // 4095, and -3796 is 300.
  const int kPairs[][2] = {{-1, 4095}, {4096, 0}, {-4096 + 300, 300}};
  for (const auto& pair : kPairs) {
    Build(10.0f, 20.0f, 30, 40, 5, 6, pair[1]);
    // The second Build overwrites v, so the reference is copied out first. Both angles should
    // reach the same table entries, so the corners must be equal to the last bit.
    std::copy(v, v + 4, reference);
    Build(10.0f, 20.0f, 30, 40, 5, 6, pair[0]);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(v[i].x, reference[i].x) << "angle " << pair[0];
      EXPECT_EQ(v[i].y, reference[i].y) << "angle " << pair[0];
    }
  }
}

// Turning moves the corners around the pivot, never towards or away from it, and keeps the
// quad's sides their length.
TEST_F(SpriteVerticesTest, TurningKeepsTheCornersAboutThePivot) {
  // The corners' offsets from the pivot, unturned: the half-pixel shift makes them uneven.
  const float dxs[4] = {-8.5f, 7.5f, -8.5f, 7.5f};
  const float dys[4] = {-6.5f, -6.5f, 5.5f, 5.5f};
  for (int angle : {0, 1, 300, 1500, 2900, 4095}) {
    Build(100.0f, 200.0f, 16, 12, 8, 6, angle);
    for (int k = 0; k < 4; ++k) {
      const float dx = v[k].x - 100.0f;
      const float dy = v[k].y - 200.0f;
      // Squared distances are compared, which avoids a root but enlarges the rounding error; hence
      // a wider tolerance than for the side lengths below.
      EXPECT_NEAR(dx * dx + dy * dy, dxs[k] * dxs[k] + dys[k] * dys[k], 1e-2f)
          << "angle " << angle << " corner " << k;
    }
    // Corners 0 and 1 span the top edge, 0 and 2 the left side. Distances from the pivot alone
    // would not notice corners turned by different amounts.
    const float top = std::hypot(v[1].x - v[0].x, v[1].y - v[0].y);
    const float side = std::hypot(v[2].x - v[0].x, v[2].y - v[0].y);
    EXPECT_NEAR(top, 16.0f, 1e-3f) << "angle " << angle;
    EXPECT_NEAR(side, 12.0f, 1e-3f) << "angle " << angle;
  }
}

TEST_F(SpriteVerticesTest, TextureCoordinatesPullOnlyTheFarEdgesInByAQuarterTexel) {
  BuildSource(128, 0, 64, 64);
  // The near edge stays exactly at 128 / 256, while the far edge is (128 + 64 - 0.25) / 256.
  EXPECT_EQ(v[0].u, 0.5f);
  EXPECT_EQ(v[1].u, 191.75f / 256.0f);
  EXPECT_EQ(v[0].v, 0.0f);
  EXPECT_EQ(v[2].v, 63.75f / 64.0f);
  EXPECT_EQ(v[2].u, v[0].u);
  EXPECT_EQ(v[3].u, v[1].u);
  EXPECT_EQ(v[1].v, v[0].v);
  EXPECT_EQ(v[3].v, v[2].v);

  // With the whole picture as the source, the far edge must still end below 1.
  BuildSource(0, 0, 256, 64);
  EXPECT_EQ(v[0].u, 0.0f);
  EXPECT_LT(v[1].u, 1.0f);
}

TEST_F(SpriteVerticesTest, ColourKeepsTheLowByteOfAlphaAndTheLowThreeOfRgb) {
  struct Case {
    int alpha;
    uint32_t rgb;
    uint32_t diffuse;
  };
  // Alpha is cut to its low byte, not clamped: 256 becomes 0 and the quad vanishes, and 0x1AB
  // becomes 0xAB. The top byte of rgb is dropped, so 0x7F123456 with alpha 64 gives 0x40123456.
  const Case kCases[] = {{255, 0xFFFFFF, 0xFFFFFFFFu},
                         {256, 0xFFFFFF, 0x00FFFFFFu},
                         {64, 0x7F123456, 0x40123456u},
                         {0x1AB, 0x000080, 0xAB000080u}};
  for (const Case& c : kCases) {
    gfx::SpriteQuad quad;
    quad.width = quad.height = quad.srcWidth = quad.srcHeight = 8;
    quad.alpha = c.alpha;
    quad.rgb = c.rgb;
    gfx::BuildSpriteVertices(tables, picture, quad, v);
    for (const core::SpriteVertex& corner : v) EXPECT_EQ(corner.diffuse, c.diffuse);
  }
}

}  // namespace

namespace {

// Adds nothing to the device fixture; it gives these tests a suite name of their own.
class SpriteDeviceTest : public SceneDeviceTest {};

TEST_F(SpriteDeviceTest, BaseStatesAreIssuedInTheirOrderEndingWithAlphaBlending) {
  gfx::ApplyBaseRenderStates(*device_);
  // The whole list is compared, so a missing, extra or reordered call fails. The last three states
  // are the ones SetBlendMode issues for BlendAlpha, so a sprite drawn right after this call is
  // alpha blended.
  const std::vector<std::string> kExpected = {
      "SetTextureStageState 0 COLOROP 4",   "SetTextureStageState 0 COLORARG1 2",
      "SetTextureStageState 0 COLORARG2 0", "SetTextureStageState 0 ALPHAOP 4",
      "SetTextureStageState 0 ALPHAARG1 2", "SetTextureStageState 0 ALPHAARG2 0",
      "SetTextureStageState 1 COLOROP 1",   "SetTextureStageState 1 ALPHAOP 1",
      "SetTextureStageState 0 ADDRESSU 3",  "SetTextureStageState 0 ADDRESSV 3",
      "SetRenderState LIGHTING 0",          "SetRenderState ZENABLE 0",
      "SetRenderState FOGENABLE 0",         "SetRenderState FOGTABLEMODE 0",
      "SetRenderState FILLMODE 3",          "SetRenderState CULLMODE 3",
      "SetRenderState ALPHABLENDENABLE 1",  "SetRenderState SRCBLEND 5",
      "SetRenderState DESTBLEND 6",
  };
  EXPECT_EQ(TakeTrace(), kExpected);
}

TEST_F(SpriteDeviceTest, BlendModesAndFilteringSetTheirStatesInOrder) {
  struct Case {
    gfx::BlendMode mode;
    std::vector<std::string> lines;
  };
  // Each known mode sets all three states, so the result does not depend on the mode before it.
  // Values outside the enum issue no call and leave the current blending as it was.
  const Case kCases[] = {
      {gfx::BlendOpaque,
       {"SetRenderState ALPHABLENDENABLE 0", "SetRenderState SRCBLEND 2", "SetRenderState DESTBLEND 1"}},
      {gfx::BlendAlpha,
       {"SetRenderState ALPHABLENDENABLE 1", "SetRenderState SRCBLEND 5", "SetRenderState DESTBLEND 6"}},
      {gfx::BlendAdditive,
       {"SetRenderState ALPHABLENDENABLE 1", "SetRenderState SRCBLEND 5", "SetRenderState DESTBLEND 2"}},
      {static_cast<gfx::BlendMode>(3), {}},
      {static_cast<gfx::BlendMode>(-1), {}},
  };
  for (const Case& c : kCases) {
    gfx::SetBlendMode(*device_, c.mode);
    // TakeTrace hands over what was recorded since it was last called, so each case sees its own
    // calls and none of the earlier ones.
    EXPECT_EQ(TakeTrace(), c.lines) << "mode " << c.mode;
  }
  gfx::SetTextureFiltering(*device_, gfx::TextureFilter::Linear);
  gfx::SetTextureFiltering(*device_, gfx::TextureFilter::Point);
  const std::vector<std::string> kFilters = {
      "SetTextureStageState 0 MAGFILTER 2", "SetTextureStageState 0 MINFILTER 2",
      "SetTextureStageState 0 MAGFILTER 1", "SetTextureStageState 0 MINFILTER 1"};
  EXPECT_EQ(TakeTrace(), kFilters);
}

TEST_F(SpriteDeviceTest, DrawSpriteSetsTheFormatThenDrawsOneStrip) {
  const gfx::ImageTexture& picture = SolidPicture(8, 8, 0xFFFFFFFFu);
  gfx::SpriteQuad quad;
  quad.x = quad.y = 10.0f;
  quad.width = quad.height = quad.srcWidth = quad.srcHeight = 8;
  gfx::DrawSprite(Context(), picture, quad);
  const std::vector<std::string> lines = TakeTrace();
  // Two calls and no more: DrawSprite sets neither texture nor blending nor filtering, so the
  // caller has to do that beforehand, as the coverage test below does.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "SetVertexShader 0x142");
  // Two triangles with 24 bytes per vertex: x, y, z, diffuse, u and v at four bytes each. Only the
  // first corner is compared, at 10 - 0.5 = 9.5.
  EXPECT_EQ(lines[1].rfind("DrawPrimitiveUP 5 2 24 9.5 9.5 1 0xffffffff 0 0 ", 0), 0u) << lines[1];
}

// An unturned quad from (x - 0.5, y - 0.5) covers exactly pixels x..x+w-1, y..y+h-1; a quad
// mirrored in one direction winds the other way and is culled, mirrored in both is a half
// turn and drawn.
TEST_F(SpriteDeviceTest, CoverageAndCullingOfPlainAndMirroredQuads) {
  struct Case {
    const char* name;
    int width, height;
    int pivotX, pivotY;
    bool drawn;
  };
  // A negative size goes with an equal negative pivot, so the mirrored quads span the same area as
  // the plain one. Across, the first corner is at 100 + 10 - 0.5 = 109.5 and the opposite one at
  // 99.5.
  const Case kCases[] = {
      {"plain", 10, 6, 0, 0, true},
      {"mirrored across", -10, 6, -10, 0, false},
      {"mirrored down", 10, -6, 0, -6, false},
      {"mirrored both", -10, -6, -10, -6, true},
  };
  const gfx::ImageTexture& picture = SolidPicture(4, 4, 0xFFFFFFFFu);
  gfx::ApplyBaseRenderStates(*device_);
  gfx::SetTextureFiltering(*device_, gfx::TextureFilter::Point);
  device_->SetTexture(0, picture.texture);
  for (const Case& c : kCases) {
    // Without a fresh background, the pixels of the plain quad would still be there when the
    // culled ones are counted.
    device_->Clear(0, nullptr, dx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    gfx::SpriteQuad quad;
    quad.x = 100.0f;
    quad.y = 200.0f;
    quad.width = c.width;
    quad.height = c.height;
    quad.pivotX = c.pivotX;
    quad.pivotY = c.pivotY;
    quad.srcWidth = quad.srcHeight = 4;
    gfx::DrawSprite(Context(), picture, quad);
    int lit = 0;
    // The window reaches well beyond the quad on all sides, so stray pixels are counted as well.
    for (int y = 190; y < 215; ++y) lit += CountRowPixelsNot(y, 80, 125, 0xFF000000u);
    if (!c.drawn) {
      EXPECT_EQ(lit, 0) << c.name;
      continue;
    }
    // The 10 by 6 quad must light 60 pixels. The count alone would also accept a shifted quad, so
    // the first and last pixels and two neighbours just outside are checked too.
    EXPECT_EQ(lit, 60) << c.name;
    EXPECT_EQ(Pixel(100, 200), 0xFFFFFFFFu) << c.name;
    EXPECT_EQ(Pixel(109, 205), 0xFFFFFFFFu) << c.name;
    EXPECT_EQ(Pixel(110, 205), 0xFF000000u) << c.name;
    EXPECT_EQ(Pixel(99, 200), 0xFF000000u) << c.name;
  }
}

}  // namespace
