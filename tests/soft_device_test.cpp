// soft_device_test.cpp -- the software render device against the fixed-function rules: coverage, fill
// rule, culling, texel mapping, filtering, modulation and blending, checked to the pixel.
#include "platform/soft/soft_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/intro_app.h"
#include "core/projection.h"
#include "gfx/sprite.h"
#include "platform/soft/pixel_lanes.h"

namespace {

using soft::kBackBufferHeight;
using soft::kBackBufferWidth;

// Opaque, with three different colour bytes, so a pixel left alone can't be mistaken for kWhite or
// for one with swapped channels.
constexpr uint32_t kBackground = 0xFF102030;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// x / 255 rounded half up, the slow way.
uint32_t ReferenceRound255(uint32_t x) { return static_cast<uint32_t>(std::floor(x / 255.0 + 0.5)); }

// A quad placed the way the sprite code places one: pivot at the top-left corner, turned by 0 or 180
// degrees, corners shifted by half a pixel, far texel edges pulled in by a quarter texel.
struct SpriteQuad {
  float x, y;
  // Size in pixels. A negative value mirrors the quad on that axis, which also reverses its
  // winding.
  int width, height;
  int srcX, srcY, srcWidth, srcHeight;
  int textureWidth, textureHeight;
  // True turns the quad by 180 degrees about (x, y), so it extends up and to the left of that
  // point.
  bool turned = false;
  uint32_t diffuse = kWhite;
};

// Writes the corners as top-left, top-right, bottom-left, bottom-right, the order a two-triangle
// strip needs. A quad at x = 100 with width 20 spans 99.5 to 119.5 and so holds the pixel centres
// 100 to 119.
void BuildSprite(const SpriteQuad& q, core::SpriteVertex out[4]) {
  // A half turn has cosine -1 and sine 0, so negating both offsets is the whole rotation. Both
  // axes flip, so the winding stays the same.
  const float c = q.turned ? -1.0f : 1.0f;
  const float left = -0.5f, right = q.width - 0.5f, top = -0.5f, bottom = q.height - 0.5f;
  const float uLeft = static_cast<float>(q.srcX) / q.textureWidth;
  // Pulling the edge in keeps samples at 1:1 inside their own texel. With srcX = 5 and srcWidth =
  // 20, the 20 pixels step by 0.9875 texels: the first samples at 5.49 and the last at 24.26,
  // which are still texels 5 and 24.
  const float uRight = (q.srcX + q.srcWidth - 0.25f) / q.textureWidth;
  const float vTop = static_cast<float>(q.srcY) / q.textureHeight;
  const float vBottom = (q.srcY + q.srcHeight - 0.25f) / q.textureHeight;
  const float corners[4][4] = {{left, top, uLeft, vTop},
                               {right, top, uRight, vTop},
                               {left, bottom, uLeft, vBottom},
                               {right, bottom, uRight, vBottom}};
  for (int i = 0; i < 4; ++i) {
    out[i] = {
        q.x + c * corners[i][0], q.y + c * corners[i][1], 1.0f, q.diffuse, corners[i][2], corners[i][3]};
  }
}

class SoftDeviceTest : public ::testing::Test {
 protected:
  // Sets the state each test starts from: cleared target, modulated point-sampled texture,
  // blending off, counter-clockwise culling. Tests change only what they need, and nothing carries
  // over because the device is new for each test.
  void SetUp() override {
    system_ = soft::CreateSoftwareRenderSystem(nullptr);
    dx::PresentParameters parameters{};
    ASSERT_EQ(system_->CreateDevice(0, dx::D3DDEVTYPE_HAL, nullptr, 0x20, &parameters, &device_), dx::S_OK);
    pixels_ = soft::SoftwareBackBuffer(device_);
    ASSERT_NE(pixels_, nullptr);
    // Maps 0..640 by 0..480 with y pointing down, so the untransformed sprite vertices can be
    // given in screen pixels just like the pretransformed ones. The depth range 0..1 admits both z
    // = 0 and z = 1, which the tests use.
    const core::Matrix projection = core::OrthoOffCenterMatrix(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f);
    device_->SetTransform(dx::D3DTS_PROJECTION, &projection);
    device_->Clear(0, nullptr, dx::D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    SetStage(dx::D3DTOP_MODULATE, dx::D3DTEXF_POINT);
    SetBlend(false, dx::D3DBLEND_ONE, dx::D3DBLEND_ZERO);
    device_->SetRenderState(dx::D3DRS_CULLMODE, dx::D3DCULL_CCW);
  }
  // Releases the fixture's references in reverse order of creation: textures, then the device that
  // made them, then the system that made the device.
  void TearDown() override {
    for (dx::RenderTexture* texture : textures_) texture->Release();
    device_->Release();
    system_->Release();
  }

  // Sets the magnify and minify filters alike, so a test gets the filter it names whether its quad
  // stretches or shrinks the texture.
  void SetStage(uint32_t colourOp, uint32_t filter) {
    device_->SetTextureStageState(0, dx::D3DTSS_COLOROP, colourOp);
    device_->SetTextureStageState(0, dx::D3DTSS_MAGFILTER, filter);
    device_->SetTextureStageState(0, dx::D3DTSS_MINFILTER, filter);
  }
  void SetBlend(bool enabled, uint32_t source, uint32_t destination) {
    device_->SetRenderState(dx::D3DRS_ALPHABLENDENABLE, enabled ? 1 : 0);
    device_->SetRenderState(dx::D3DRS_SRCBLEND, source);
    device_->SetRenderState(dx::D3DRS_DESTBLEND, destination);
  }

  // A texture with the given texels (row by row), bound to stage 0.
  void BindTexture(int width, int height, const std::vector<uint32_t>& texels) {
    dx::RenderTexture* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(width, height, 1, 0, dx::D3DFMT_A8R8G8B8, dx::D3DPOOL_MANAGED, &texture),
              dx::S_OK);
    // Recorded before the lock is checked, because a failing ASSERT returns from this helper at
    // once and TearDown must still find the texture to release.
    textures_.push_back(texture);
    dx::LockedRect locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), dx::S_OK);
    // Copied row by row because Pitch counts bytes and may be larger than width * 4. The texels
    // vector itself is tightly packed.
    for (int y = 0; y < height; ++y) {
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * width], width * 4);
    }
    texture->UnlockRect(0);
    device_->SetTexture(0, texture);
  }

  // The vertex format has to be set to match the struct before drawing, since the device receives
  // only raw memory and a stride. Four strip vertices make two triangles.
  void Draw(const core::SpriteVertex (&v)[4]) {
    device_->SetVertexShader(dx::kSpriteVertexFormat);
    device_->DrawPrimitiveUP(dx::D3DPT_TRIANGLESTRIP, 2, v, sizeof(core::SpriteVertex));
  }
  void Draw(const core::ScreenVertex (&v)[4]) {
    device_->SetVertexShader(dx::kScreenVertexFormat);
    device_->DrawPrimitiveUP(dx::D3DPT_TRIANGLESTRIP, 2, v, sizeof(core::ScreenVertex));
  }
  // An untextured strip top-left, top-right, bottom-left, bottom-right.
  void DrawRect(float left, float top, float right, float bottom, uint32_t topColour, uint32_t bottomColour,
                bool screenVertices) {
    // Both branches describe the same rectangle, so a test run with either vertex kind can expect
    // identical pixels.
    if (screenVertices) {
      const core::ScreenVertex v[4] = {{left, top, 1, 1, topColour},
                                       {right, top, 1, 1, topColour},
                                       {left, bottom, 1, 1, bottomColour},
                                       {right, bottom, 1, 1, bottomColour}};
      Draw(v);
    } else {
      const core::SpriteVertex v[4] = {{left, top, 1, topColour, 0, 0},
                                       {right, top, 1, topColour, 0, 0},
                                       {left, bottom, 1, bottomColour, 0, 0},
                                       {right, bottom, 1, bottomColour, 0, 0}};
      Draw(v);
    }
  }

  // Relies on rows being exactly kBackBufferWidth pixels apart, and does no bounds check: x and y
  // must lie on the screen.
  uint32_t Pixel(int x, int y) const { return pixels_[y * kBackBufferWidth + x]; }
  // Compares all 32 bits, so a pixel with the right colour but a different alpha is not counted.
  int CountPixels(uint32_t colour) const {
    int count = 0;
    for (int i = 0; i < kBackBufferWidth * kBackBufferHeight; ++i) count += pixels_[i] == colour;
    return count;
  }

  dx::RenderSystem* system_ = nullptr;
  dx::RenderDevice* device_ = nullptr;
  // Points into the device's back buffer, so draws show up here without Present. It must not be
  // used after the device is released.
  const uint32_t* pixels_ = nullptr;
  // One reference per texture made by BindTexture, held until TearDown even after another texture
  // is bound.
  std::vector<dx::RenderTexture*> textures_;
};

// >>coverage

struct Rect {
  int x, y, width, height;
};

// The parameter picks the vertex kind: true for pretransformed screen vertices, false for vertices
// that go through the projection set in SetUp.
class VertexKindTest : public SoftDeviceTest, public ::testing::WithParamInterface<bool> {};

// The last two rectangles hang over the screen's edges and check clipping: (-5, 470, 20, 30) may
// touch only columns 0 to 14 of rows 470 to 479, and (630, -3, 40, 5) only columns 630 to 639 of
// rows 0 and 1.
TEST_P(VertexKindTest, HalfPixelRectCoversExactlyItsPixels) {
  SetStage(dx::D3DTOP_DISABLE, dx::D3DTEXF_POINT);
  const Rect rects[] = {
      {10, 20, 1, 1}, {100, 50, 37, 13}, {0, 0, 640, 480}, {-5, 470, 20, 30}, {630, -3, 40, 5}};
  for (const Rect& r : rects) {
    SCOPED_TRACE(::testing::Message() << r.x << "," << r.y << " " << r.width << "x" << r.height);
    device_->Clear(0, nullptr, dx::D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    DrawRect(r.x - 0.5f, r.y - 0.5f, r.x + r.width - 0.5f, r.y + r.height - 0.5f, kWhite, kWhite, GetParam());
    // Mismatches are counted and checked once, so a broken rectangle gives one failure instead of
    // up to 307200.
    int wrong = 0;
    for (int y = 0; y < kBackBufferHeight; ++y) {
      for (int x = 0; x < kBackBufferWidth; ++x) {
        const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        wrong += Pixel(x, y) != (inside ? kWhite : kBackground);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BothVertexKinds, VertexKindTest, ::testing::Bool(),
                         [](const auto& kind) { return kind.param ? "Pretransformed" : "Projected"; });

// Here the edges run exactly through pixel centres, so the fill rule decides: row 200 lies on the
// top edge and is drawn, row 201 lies on the bottom edge and is not. Row 200 is therefore sampled
// right at the top edge, with none of the bottom colour mixed in.
TEST_P(VertexKindTest, OnePixelHighQuadCoversOneRowWithItsTopColour) {
  SetStage(dx::D3DTOP_DISABLE, dx::D3DTEXF_POINT);
  DrawRect(0, 200, 640, 201, 0xFF336699, 0xFFFFFFFF, GetParam());
  for (int x = 0; x < kBackBufferWidth; ++x) ASSERT_EQ(Pixel(x, 200), 0xFF336699u) << x;
  EXPECT_EQ(CountPixels(kBackground), kBackBufferWidth * (kBackBufferHeight - 1));
}

TEST_F(SoftDeviceTest, LongStripAlternatesItsWinding) {
  // Eight vertices, left and right edge pairs going down: six triangles, all clockwise once the odd
  // ones are turned round, covering pixels 10..29 x 10..49 once each.
  SetStage(dx::D3DTOP_DISABLE, dx::D3DTEXF_POINT);
  // Additive blending turns coverage into a count: a pixel drawn once becomes 0xFF000001, one
  // drawn twice 0xFF000002, and one missed stays 0xFF000000. Alpha saturates at 255.
  SetBlend(true, dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_ONE);
  device_->Clear(0, nullptr, dx::D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  core::ScreenVertex v[8];
  for (int k = 0; k < 4; ++k) {
    // The pairs sit at y = 9.5, 20.8, 32.1 and 49.5. The uneven inner heights put shared edges at
    // odd fractions, while the last is fixed so that the strip is exactly 40 rows high.
    const float y = 9.5f + (k == 3 ? 40.0f : 11.3f * k);
    v[2 * k] = {9.5f, y, 1, 1, 0xFF000001};
    v[2 * k + 1] = {29.5f, y, 1, 1, 0xFF000001};
  }
  device_->SetVertexShader(dx::kScreenVertexFormat);
  // Counter-clockwise culling from SetUp is still on, so a strip that did not swap the winding of
  // its odd triangles would lose three of the six.
  device_->DrawPrimitiveUP(dx::D3DPT_TRIANGLESTRIP, 6, v, sizeof(core::ScreenVertex));
  EXPECT_EQ(CountPixels(0xFF000001), 20 * 40);
  EXPECT_EQ(CountPixels(0xFF000000), kBackBufferWidth * kBackBufferHeight - 20 * 40);
}

TEST_F(SoftDeviceTest, QuadsSharingEdgesNeverDrawAPixelTwice) {
  // A 6x5 mesh of skewed quads tiling the rectangle (20,30)..(320,280); each draw adds 1 to blue.
  SetStage(dx::D3DTOP_DISABLE, dx::D3DTEXF_POINT);
  SetBlend(true, dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_ONE);
  // With culling off, a missing pixel can only be a coverage error and not a discarded triangle.
  device_->SetRenderState(dx::D3DRS_CULLMODE, dx::D3DCULL_NONE);
  device_->Clear(0, nullptr, dx::D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  constexpr int kColumns = 6, kRows = 5;
  float gridX[kRows + 1][kColumns + 1], gridY[kRows + 1][kColumns + 1];
  // A fixed seed gives the same mesh on each run, so a failure can be repeated.
  uint32_t seed = 12345;
  // The remainder 0..4095 divided by 256 gives 0 to just under 16, and subtracting 8 centres it: 0
  // becomes -8, 2048 becomes 0.
  auto jitter = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 16) % 4096) / 256.0f - 8.0f;  // -8..8 in 1/256 steps and finer
  };
  for (int j = 0; j <= kRows; ++j) {
    for (int i = 0; i <= kColumns; ++i) {
      // Border points stay unmoved so that the outline is an exact rectangle. Inner points move by
      // less than 9 pixels in cells of 50, so the quads can't fold over; column 1, for example,
      // lies between 62.3 and 78.3.
      const bool border = i == 0 || j == 0 || i == kColumns || j == kRows;
      gridX[j][i] = 20 + 50 * i + (border ? 0 : jitter() + 0.3f);
      gridY[j][i] = 30 + 50 * j + (border ? 0 : jitter() + 0.7f);
    }
  }
  for (int j = 0; j < kRows; ++j) {
    for (int i = 0; i < kColumns; ++i) {
      const core::ScreenVertex v[4] = {{gridX[j][i], gridY[j][i], 1, 1, 0xFF000001},
                                       {gridX[j][i + 1], gridY[j][i + 1], 1, 1, 0xFF000001},
                                       {gridX[j + 1][i], gridY[j + 1][i], 1, 1, 0xFF000001},
                                       {gridX[j + 1][i + 1], gridY[j + 1][i + 1], 1, 1, 0xFF000001}};
      Draw(v);
    }
  }
  // Pixel centres strictly inside (20,30)..(320,280): exactly once; outside: never.
  int wrong = 0;
  for (int y = 0; y < kBackBufferHeight; ++y) {
    for (int x = 0; x < kBackBufferWidth; ++x) {
      // The outline passes through pixel centres, so the limits are uneven: centres on the left
      // and top edges (20 and 30) belong to the mesh, those on the right and bottom (320 and 280)
      // do not.
      const bool inside = x >= 20 && x < 320 && y >= 30 && y < 280;
      wrong += (Pixel(x, y) & 0xFF) != (inside ? 1u : 0u);
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SoftDeviceTest, FadeOverlayCoversEveryPixelAndClips) {
  SetStage(dx::D3DTOP_DISABLE, dx::D3DTEXF_POINT);
  SetBlend(true, dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_INVSRCALPHA);
  device_->Clear(0, nullptr, dx::D3DCLEAR_TARGET, kWhite, 1.0f, 0);
  // The quad is 576 rows high and reaches 96 rows below the screen. The part that fits must be
  // blended as usual, and nothing may be written past row 479.
  DrawRect(-0.5f, -0.5f, 639.5f, 575.5f, 0x80000000, 0x80000000, true);
  // Colour: 255 * 127 / 255; alpha: (128 * 128 + 255 * 127) / 255 = 191.25.
  EXPECT_EQ(CountPixels(0xBF7F7F7F), kBackBufferWidth * kBackBufferHeight);
}

struct CullCase {
  const char* name;
  int width, height;
  bool turned;
  uint32_t cullMode;
  // Whether the quad survives culling. Each size gives 20 x 10 pixels, so the count is either 200
  // or 0.
  bool drawn;
};

// The plain strip runs clockwise on screen. Mirroring one axis reverses that, mirroring both
// reverses it twice, and a half turn leaves it alone, so only the single mirrors change which cull
// mode drops the quad.
TEST_F(SoftDeviceTest, CullingFollowsTheWinding) {
  SetStage(dx::D3DTOP_DISABLE, dx::D3DTEXF_POINT);
  const CullCase cases[] = {
      {"plain", 20, 10, false, dx::D3DCULL_CCW, true},
      {"mirrored x", -20, 10, false, dx::D3DCULL_CCW, false},
      {"mirrored y", 20, -10, false, dx::D3DCULL_CCW, false},
      {"both negative", -20, -10, false, dx::D3DCULL_CCW, true},
      {"turned 180", 20, 10, true, dx::D3DCULL_CCW, true},
      {"plain, cull clockwise", 20, 10, false, dx::D3DCULL_CW, false},
      {"mirrored, cull clockwise", -20, 10, false, dx::D3DCULL_CW, true},
      {"mirrored, no culling", -20, 10, false, dx::D3DCULL_NONE, true},
  };
  for (const CullCase& c : cases) {
    SCOPED_TRACE(c.name);
    device_->Clear(0, nullptr, dx::D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    device_->SetRenderState(dx::D3DRS_CULLMODE, c.cullMode);
    core::SpriteVertex v[4];
    // The quad sits far from the screen's edges, because negative sizes and the turn make it grow
    // left or up. Width -20 covers columns 280 to 299, and the turned quad covers 281 to 300.
    BuildSprite({300, 200, c.width, c.height, 0, 0, 1, 1, 1, 1, c.turned}, v);
    Draw(v);
    EXPECT_EQ(CountPixels(kWhite), c.drawn ? 200 : 0);
  }
}

// >>texels

std::vector<uint32_t> PatternTexels(int count) {
  std::vector<uint32_t> texels(count);
  uint32_t seed = 99;
  for (uint32_t& texel : texels) {
    seed = seed * 1664525u + 1013904223u;
    // Full alpha makes an alpha-blended draw reproduce the texel exactly. The low 24 bits of this
    // generator don't repeat within 2^24 steps, so each texel in a test picture is unique and a
    // sample from the wrong place can't pass.
    texel = seed | 0xFF000000;
  }
  return texels;
}

TEST_F(SoftDeviceTest, SpriteAtOneToOneShowsItsSourceTexels) {
  constexpr int kWidth = 37, kHeight = 23;
  const std::vector<uint32_t> texels = PatternTexels(kWidth * kHeight);
  BindTexture(kWidth, kHeight, texels);
  SetBlend(true, dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_INVSRCALPHA);
  // One sprite cuts a piece out of the texture's interior and the other shows the whole of it.
  // Each is checked before the next is drawn.
  const SpriteQuad sprites[] = {{100, 50, 20, 11, 5, 3, 20, 11, kWidth, kHeight},
                                {0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, kWidth, kHeight}};
  for (const SpriteQuad& q : sprites) {
    core::SpriteVertex v[4];
    BuildSprite(q, v);
    Draw(v);
    for (int y = 0; y < q.height; ++y) {
      for (int x = 0; x < q.width; ++x) {
        ASSERT_EQ(Pixel(static_cast<int>(q.x) + x, static_cast<int>(q.y) + y),
                  texels[(q.srcY + y) * kWidth + q.srcX + x])
            << x << "," << y;
      }
    }
  }
}

class CopperLineTest : public SoftDeviceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CopperLineTest, StretchesTheFirstTextureRowOverOneScreenRow) {
  const bool mirrored = GetParam();
  std::vector<uint32_t> texels(256 * 4, 0xFFFF00FF);  // rows 1..3 must never show
  // Green and blue both hold the column number, so a pixel's colour tells which texel it came
  // from: column 16 is 0xFF001010.
  for (uint32_t i = 0; i < 256; ++i) texels[i] = 0xFF000000 | i << 8 | i;
  BindTexture(256, 4, texels);
  SetBlend(true, dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_INVSRCALPHA);
  const float y = 112, uL = mirrored ? 1.0f : 0.0f, uR = mirrored ? 0.0f : 1.0f;
  // The u values are swapped between the top and bottom corners, but row 112 lies on the top edge
  // and must see only the top pair. The bottom edge, where v = 0.25 would reach texture row 1,
  // belongs to no drawn pixel.
  const core::SpriteVertex v[4] = {{0, y, 0, kWhite, uL, 0},
                                   {640, y, 0, kWhite, uR, 0},
                                   {0, y + 1, 0, kWhite, uR, 0.25f},
                                   {640, y + 1, 0, kWhite, uL, 0.25f}};
  Draw(v);
  for (int x = 0; x < kBackBufferWidth; ++x) {
    // Pixel x samples at u = x / 640, so x = 5 shows texel 2, or texel 254 when mirrored. Mirrored
    // x = 0 has u = 1, one texel past the end, and clamping brings 256 back to 255.
    const uint32_t texel = mirrored ? std::min(255, 256 * (640 - x) / 640) : 256 * x / 640;
    ASSERT_EQ(Pixel(x, 112), texels[texel]) << x;
  }
  EXPECT_EQ(CountPixels(kBackground), kBackBufferWidth * (kBackBufferHeight - 1));
}

INSTANTIATE_TEST_SUITE_P(PlainAndMirrored, CopperLineTest, ::testing::Bool(),
                         [](const auto& kind) { return kind.param ? "Mirrored" : "Plain"; });

// A 2x1 texture, black then grey 200, stretched over four pixels: the texel centres fall between pixels.
TEST_F(SoftDeviceTest, FiltersAStretchedTextureRow) {
  BindTexture(2, 1, {0xFF000000, 0xFFC8C8C8});
  // The four pixel centres fall at 0.25, 0.75, 1.25 and 1.75 texels. Linear filtering measures
  // from texel centres at 0.5 and 1.5, so the second pixel takes a quarter of the grey, 50, and
  // the third three quarters, 150.
  const core::SpriteVertex v[4] = {{9.5f, 9.5f, 1, kWhite, 0, 0},
                                   {13.5f, 9.5f, 1, kWhite, 1, 0},
                                   {9.5f, 10.5f, 1, kWhite, 0, 1},
                                   {13.5f, 10.5f, 1, kWhite, 1, 1}};
  struct {
    uint32_t filter;
    uint32_t grey[4];
  } const cases[] = {{dx::D3DTEXF_POINT, {0, 0, 200, 200}},
                     // The outer pixels see only the edge texels: CLAMP smears them outwards.
                     {dx::D3DTEXF_LINEAR, {0, 50, 150, 200}}};
  for (const auto& c : cases) {
    SetStage(dx::D3DTOP_MODULATE, c.filter);
    // Blending is off, so the second case simply overwrites the first and no clear is needed
    // between them.
    Draw(v);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(10 + x, 10), 0xFF000000 | c.grey[x] * 0x010101) << x;
  }
}

TEST_F(SoftDeviceTest, BilinearSampleWeighsFourTexels) {
  // 2x2 texels over 4x4 pixels; pixel (1, 2) samples at fractions 1/4 across and 3/4 down:
  // (0 * 3/4 + 128 * 1/4) * 1/4 + (64 * 3/4 + 255 * 1/4) * 3/4 = 91.8125.
  BindTexture(2, 2, {0xFF000000, 0xFF808080, 0xFF404040, 0xFFFFFFFF});
  SetStage(dx::D3DTOP_MODULATE, dx::D3DTEXF_LINEAR);
  const core::SpriteVertex v[4] = {{-0.5f, -0.5f, 1, kWhite, 0, 0},
                                   {3.5f, -0.5f, 1, kWhite, 1, 0},
                                   {-0.5f, 3.5f, 1, kWhite, 0, 1},
                                   {3.5f, 3.5f, 1, kWhite, 1, 1}};
  Draw(v);
  // 91.8125 rounds to 92, which is 0x5C.
  EXPECT_EQ(Pixel(1, 2), 0xFF5C5C5Cu);
}

// >>colour

TEST(PixelOps, Round255IsExactHalfUpDivision) {
  // 255 * 255 is the largest product of two 8-bit channels, so this loop covers the full input
  // range of a modulation. A quotient of exactly one half can't occur, because 255 is odd.
  for (uint32_t x = 0; x <= 255 * 255; ++x) ASSERT_EQ(soft::Round255(x), ReferenceRound255(x)) << x;
}

#if SOFT_HAVE_SSE2
// The portable lanes serve where SSE2 is missing; both must give the same bits.
TEST(PixelOps, PortableLanesMatchSseLanes) {
  uint32_t seed = 7;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so higher bits are folded into
    // them before the value is used as texels and fractions.
    return seed ^ (seed >> 13);
  };
  for (int i = 0; i < 100000; ++i) {
    // Four texels and then the two filter fractions, which are masked to 0..255.
    const soft::BilinearTaps taps = {next(), next(), next(), next(), next() & 0xFF, next() & 0xFF};
    const uint32_t diffuse = next(), destination = next();
    // The blends below start from these unpacked lanes and not from the packed pixel, so a
    // difference that Pack would hide can still show up there.
    const auto sse = soft::Modulate(soft::SseLanes::Bilinear(taps), soft::SseLanes::Spread(diffuse));
    const auto word = soft::Modulate(soft::WordLanes::Bilinear(taps), soft::WordLanes::Spread(diffuse));
    ASSERT_EQ(sse.Pack(), word.Pack()) << i;
    ASSERT_EQ(soft::AlphaBlend(sse, soft::SseLanes::Spread(destination)).Pack(),
              soft::AlphaBlend(word, soft::WordLanes::Spread(destination)).Pack())
        << i;
    ASSERT_EQ(soft::AdditiveBlend(sse, soft::SseLanes::Spread(destination)).Pack(),
              soft::AdditiveBlend(word, soft::WordLanes::Spread(destination)).Pack())
        << i;
  }
}
#endif

struct BlendCase {
  const char* name;
  uint32_t blendSource, blendDestination;
  bool enabled;
  // Colours are written alpha first. The pixel starts as destination, and expected covers its
  // alpha as well as its colour.
  uint32_t texel, diffuse, destination, expected;
};

TEST_F(SoftDeviceTest, ModulatesAndBlendsByTheRoundedEquations) {
  const BlendCase cases[] = {
      {"opaque replaces, alpha too", dx::D3DBLEND_ONE, dx::D3DBLEND_ZERO, false, 0x80C0FF10, kWhite,
       0xFF000000, 0x80C0FF10},
      {"modulate rounds 255*255 to 255", dx::D3DBLEND_ONE, dx::D3DBLEND_ZERO, false, 0xFFFFFFFF, 0xFFFFFF00,
       0, 0xFFFFFF00},
      // 128 * 128 = 16384 -> 64.25; 1 * 128 -> 0.502 -> 1; 127 * 2 = 254 -> 0.996 -> 1.
      {"modulate per channel", dx::D3DBLEND_ONE, dx::D3DBLEND_ZERO, false, 0x8080017F, 0x80808002, 0,
       0x40400101},
      // a = 128: (200 * 128 + 50 * 127) / 255 = 125.3; (100 * 128 + 250 * 127) / 255 = 174.7.
      {"alpha", dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_INVSRCALPHA, true, 0xFFC86400, 0x80FFFFFF, 0xFF32FAFF,
       0xBF7DAF7F},
      {"alpha 255 keeps the source", dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_INVSRCALPHA, true, 0xFFFFFFFF,
       0xFF123456, 0xFF000000, 0xFF123456},
      {"alpha 0 keeps the destination", dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_INVSRCALPHA, true, 0x00FFFFFF,
       kWhite, 0x12345678, 0x12345678},
      // 100 * 128 / 255 = 50.2; alpha: 128 * 128 / 255 = 64.25 added to 0x10.
      {"additive", dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_ONE, true, 0xFF640000, 0x80FFFFFF, 0x10204060,
       0x50524060},
      {"additive saturates", dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_ONE, true, 0xFFFFFFFF, kWhite, 0xFFC80001,
       0xFFFFFFFF},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A single texel answers each sample, so the result depends only on the colour equations and
    // not on texture coordinates.
    BindTexture(1, 1, {c.texel});
    SetBlend(c.enabled, c.blendSource, c.blendDestination);
    device_->Clear(0, nullptr, dx::D3DCLEAR_TARGET, c.destination, 1.0f, 0);
    core::SpriteVertex v[4];
    BuildSprite({5, 5, 2, 2, 0, 0, 1, 1, 1, 1, false, c.diffuse}, v);
    Draw(v);
    // The sprite covers pixels 5 and 6 both ways; (6, 6) lies beyond the diagonal and so comes
    // from the strip's second triangle.
    EXPECT_EQ(Pixel(6, 6), c.expected) << std::hex << Pixel(6, 6);
  }
}

// The green texture stays bound on purpose: if it were still modulated with the red diffuse
// colour, the pixel would come out as 0x40000000. With blending off, the alpha 0x40 is stored as
// it is.
TEST_F(SoftDeviceTest, DisabledColourOpDrawsTheDiffuseColourAlone) {
  BindTexture(1, 1, {0xFF00FF00});
  SetStage(dx::D3DTOP_DISABLE, dx::D3DTEXF_POINT);
  core::SpriteVertex v[4];
  BuildSprite({5, 5, 2, 2, 0, 0, 1, 1, 1, 1, false, 0x40FF0000}, v);
  Draw(v);
  EXPECT_EQ(Pixel(5, 5), 0x40FF0000u);
}

// >>resources

TEST_F(SoftDeviceTest, TexturesStartZeroedAndKeepTheirTexels) {
  // Not made through BindTexture, since this test gives up its reference early and TearDown must
  // not release it again.
  dx::RenderTexture* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(3, 2, 1, 0, dx::D3DFMT_A8R8G8B8, dx::D3DPOOL_MANAGED, &texture), dx::S_OK);
  dx::LockedRect locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), dx::S_OK);
  // Three texels of four bytes need at least 12 bytes a row; padding is allowed, which is why row
  // 1 is found through Pitch.
  ASSERT_GE(locked.Pitch, 12);
  const auto* row1 = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(row1[x], 0u);
  static_cast<uint32_t*>(locked.pBits)[2] = 0xCAFEF00D;
  texture->UnlockRect(0);
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), dx::S_OK);
  EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[2], 0xCAFEF00Du);
  texture->UnlockRect(0);
  // Released while bound: the binding keeps it alive until something else is bound.
  device_->SetTexture(0, texture);
  texture->Release();
  core::SpriteVertex v[4];
  // Samples the texel written above: the pixel centre falls at 2.375 across and 0.375 down, which
  // is texel (2, 0).
  BuildSprite({5, 5, 1, 1, 2, 0, 1, 1, 3, 2}, v);
  Draw(v);
  EXPECT_EQ(Pixel(5, 5), 0xCAFEF00Du);
  device_->SetTexture(0, nullptr);
}

// Keeps plain values instead of the pixel pointer. size stays empty until a frame arrives, so a
// Present that never gets here fails the comparison.
class RecordingPresenter : public soft::FramePresenter {
 public:
  void PresentFrame(const uint32_t* pixels, int width, int height, int pitchBytes) override {
    firstPixel = pixels[0];
    size = {width, height, pitchBytes};
  }
  uint32_t firstPixel = 0;
  std::vector<int> size;
};

TEST(SoftRenderSystem, PresentHandsTheBackBufferToThePresenter) {
  // Declared first and kept on the stack, so it outlives the system that was given its address.
  RecordingPresenter presenter;
  dx::RenderSystem* system = soft::CreateSoftwareRenderSystem(&presenter);
  dx::RenderDevice* device = nullptr;
  ASSERT_EQ(system->CreateDevice(0, dx::D3DDEVTYPE_HAL, nullptr, 0x20, nullptr, &device), dx::S_OK);
  device->Clear(0, nullptr, dx::D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  EXPECT_EQ(device->BeginScene(), dx::S_OK);
  EXPECT_EQ(device->EndScene(), dx::S_OK);
  device->Present(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(presenter.firstPixel, 0xFF000000u);
  // The pitch is in bytes: 640 pixels of 4 bytes are 2560, so the rows carry no padding.
  EXPECT_EQ(presenter.size, (std::vector<int>{640, 480, 2560}));
  device->Release();
  system->Release();
}

}  // namespace
