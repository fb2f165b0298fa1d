// soft_device_bench.cpp -- what a frame costs the software device: a busy frame of the show's kind of
// quads (alpha-blended, bilinear, rotated) and full-screen fills of each kind.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/intro_app.h"
#include "core/projection.h"
#include "gfx/sprite.h"
#include "platform/soft/soft_device.h"

namespace {

// Builds a fixed test scene on the software device and times drawing it, either as one busy
// composite frame or as a single full-screen fill. The scene's constructor makes the device,
// textures and quads once, outside the timed loops, so the loops measure drawing alone. Blend,
// texture and filter settings live in the device and last until changed, so each draw depends on
// the state calls made before it. Both benchmarks read a back buffer pixel after each pass, which
// keeps the result in use.
struct Quad {
  core::SpriteVertex v[4];
};

// A quad of width x height pixels turned by `radians` about its centre (cx, cy), showing the texture
// rectangle (srcX, srcY, srcWidth, srcHeight) of a textureWidth x textureHeight picture.
Quad SpriteQuad(float cx, float cy, float width, float height, float radians, float srcX, float srcY,
                float srcWidth, float srcHeight, float textureWidth, float textureHeight, uint32_t diffuse) {
  const float c = std::cos(radians), s = std::sin(radians);
  // The right and bottom edges stop a quarter texel inside the source rectangle. The second ball
  // cell (srcX 32, width 32 of 128) runs from 0.25 to 63.75 / 128, about 0.498, not to 0.5 where
  // the next cell begins.
  const float uL = srcX / textureWidth, uR = (srcX + srcWidth - 0.25f) / textureWidth;
  const float vT = srcY / textureHeight, vB = (srcY + srcHeight - 0.25f) / textureHeight;
  // Corners go top left, top right, bottom left, bottom right, the order a two-triangle strip
  // needs. The half pixel shift puts edges between pixel centres: width 8 at cx 20 spans 15.5 to
  // 23.5 and so covers columns 16 to 23.
  const float corners[4][4] = {{-width / 2 - 0.5f, -height / 2 - 0.5f, uL, vT},
                               {width / 2 - 0.5f, -height / 2 - 0.5f, uR, vT},
                               {-width / 2 - 0.5f, height / 2 - 0.5f, uL, vB},
                               {width / 2 - 0.5f, height / 2 - 0.5f, uR, vB}};
  Quad q;
  for (int i = 0; i < 4; ++i) {
    const float dx = corners[i][0], dy = corners[i][1];
    // With y pointing down, a positive angle turns the quad clockwise on screen.
    q.v[i] = {cx + c * dx - s * dy, cy + s * dx + c * dy, 1.0f, diffuse, corners[i][2], corners[i][3]};
  }
  return q;
}

// Soft-edged discs (like ball sprites) or blocky glyph-like texels, all with varying alpha.
dx::RenderTexture* MakeTexture(dx::RenderDevice* device, int width, int height, bool discs) {
  dx::RenderTexture* texture = nullptr;
  device->CreateTexture(width, height, 1, 0, dx::D3DFMT_A8R8G8B8, dx::D3DPOOL_MANAGED, &texture);
  dx::LockedRect locked{};
  texture->LockRect(0, &locked, nullptr, 0);
  for (int y = 0; y < height; ++y) {
    // Pitch counts bytes, so the row address is worked out on a byte pointer before the cast to
    // texels.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < width; ++x) {
      uint32_t alpha;
      if (discs) {
        const float dx = (x % 32) - 15.5f, dy = (y % 32) - 15.5f;
        const float d = std::sqrt(dx * dx + dy * dy);
        // The rim fades over two pixels: distance 14 gives 254, 15 gives 127, and 16 or more gives
        // 0.
        alpha = d < 14 ? 255 : (d < 16 ? static_cast<uint32_t>((16 - d) * 127) : 0);
      } else {
        // Integer division makes blocks 2 wide and 3 high, and every third block along a row is
        // transparent: x 0 to 1 gives 0, x 2 to 5 gives 255, x 6 to 7 gives 0 again.
        alpha = ((x / 2 + y / 3) % 3 == 0) ? 0 : 255;
      }
      row[x] = alpha << 24 | static_cast<uint32_t>(x * 7 % 256) << 16 |
               static_cast<uint32_t>(y * 5 % 256) << 8 | 0x40;
    }
  }
  texture->UnlockRect(0);
  return texture;
}

class Scene {
 public:
  Scene() {
    system_ = soft::CreateSoftwareRenderSystem(nullptr);
    system_->CreateDevice(0, dx::D3DDEVTYPE_HAL, nullptr, 0x20, nullptr, &device_);
    // Maps sprite coordinates to 640x480 pixels with y growing downwards, so quads can be placed
    // in screen pixels.
    const core::Matrix projection = core::OrthoOffCenterMatrix(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f);
    device_->SetTransform(dx::D3DTS_PROJECTION, &projection);
    balls_ = MakeTexture(device_, 128, 32, true);
    logo_ = MakeTexture(device_, 500, 100, false);
    font_ = MakeTexture(device_, 128, 128, false);
    uint32_t seed = 1;
    // A fixed seed gives the same stars on each run of a build, so timings stay comparable. The
    // range must be above zero; results run from 0 to range - 1.
    auto next = [&seed](int range) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 16) % range);
    };
    for (int i = 0; i < 128; ++i) {
      // Sizes run from 2 to 50 pixels, so the 32-pixel ball cells are both shrunk and enlarged.
      const float size = 2.0f + next(49);
      stars_.push_back(SpriteQuad(next(640), next(480), size, size, 0, 32.0f * next(4), 0, 32, 32, 128, 32,
                                  static_cast<uint32_t>(next(256)) << 24 | 0xFFFFFF));
    }
    // The two logos sit 10 rows apart and overlap on 90 of their 100 rows, so most of the logo
    // area is drawn twice.
    logos_.push_back(SpriteQuad(320, 170, 500, 100, 0, 0, 0, 500, 100, 500, 100, 0x60FFFFFF));
    logos_.push_back(SpriteQuad(320, 160, 500, 100, 0, 0, 0, 500, 100, 500, 100, 0xFFFFFFFF));
    for (int i = 0; i < 60; ++i) {
      glyphs_.push_back(SpriteQuad(20 + i * 10, 420 + 10 * std::sin(i * 0.3f), 8, 24,
                                   0.2f * std::sin(i * 0.7f), 8.0f * (i % 16), 16.0f * (i % 8), 8, 16, 128,
                                   128, 0xFF80C0FF));
    }
    for (int i = 0; i < 28; ++i) {
      const float angle = i * 6.2831853f / 28;
      // The extra quarter turn points each glyph's top away from the ring's centre.
      ring_.push_back(SpriteQuad(320 + 150 * std::cos(angle), 240 + 150 * std::sin(angle), 16, 16,
                                 angle + 1.5707963f, 8.0f * (i % 16), 0, 8, 8, 128, 128, 0x30FFFFFF));
    }
  }
  // The scene owns these raw pointers and must stay their single holder. Textures go before the
  // device that made them, and the system goes last.
  ~Scene() {
    balls_->Release();
    logo_->Release();
    font_->Release();
    device_->Release();
    system_->Release();
  }

  dx::RenderDevice* Device() { return device_; }

  void SetBlend(bool enabled, uint32_t source, uint32_t destination) {
    device_->SetRenderState(dx::D3DRS_ALPHABLENDENABLE, enabled ? 1 : 0);
    device_->SetRenderState(dx::D3DRS_SRCBLEND, source);
    device_->SetRenderState(dx::D3DRS_DESTBLEND, destination);
  }
  void SetTextured(bool textured, bool linear) {
    device_->SetTextureStageState(0, dx::D3DTSS_COLOROP, textured ? dx::D3DTOP_MODULATE : dx::D3DTOP_DISABLE);
    const uint32_t filter = linear ? dx::D3DTEXF_LINEAR : dx::D3DTEXF_POINT;
    device_->SetTextureStageState(0, dx::D3DTSS_MAGFILTER, filter);
    device_->SetTextureStageState(0, dx::D3DTSS_MINFILTER, filter);
  }

  // Each quad is a draw call of its own with its format set again, so per-call overhead is part of
  // the measured cost.
  void DrawQuads(dx::RenderTexture* texture, const std::vector<Quad>& quads) {
    device_->SetTexture(0, texture);
    for (const Quad& q : quads) {
      device_->SetVertexShader(dx::kSpriteVertexFormat);
      device_->DrawPrimitiveUP(dx::D3DPT_TRIANGLESTRIP, 2, q.v, sizeof(core::SpriteVertex));
    }
  }
  // Uses whatever blend and texture state the caller has left set.
  void DrawRect(float left, float top, float right, float bottom, uint32_t colour) {
    const core::ScreenVertex v[4] = {{left, top, 1, 1, colour},
                                     {right, top, 1, 1, colour},
                                     {left, bottom, 1, 1, colour},
                                     {right, bottom, 1, 1, colour}};
    device_->SetVertexShader(dx::kScreenVertexFormat);
    device_->DrawPrimitiveUP(dx::D3DPT_TRIANGLESTRIP, 2, v, sizeof(core::ScreenVertex));
  }

  // Back to front, as the show composes a frame during its exit fade.
  void DrawFrame() {
    device_->Clear(0, nullptr, dx::D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The quads' corners run clockwise on screen, so culling counter-clockwise triangles keeps
    // them.
    device_->SetRenderState(dx::D3DRS_CULLMODE, dx::D3DCULL_CCW);
    SetTextured(true, true);
    SetBlend(true, dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_INVSRCALPHA);
    DrawQuads(balls_, stars_);
    DrawQuads(font_, ring_);
    SetTextured(false, false);
    SetBlend(false, dx::D3DBLEND_ONE, dx::D3DBLEND_ZERO);
    // The opaque bands cover rows 0 to 113 and 382 to 479, hiding stars and ring parts already
    // drawn there; that overdraw is part of the frame's cost.
    DrawRect(-0.5f, -0.5f, 639.5f, 113.5f, 0xFF000000);
    DrawRect(-0.5f, 381.5f, 639.5f, 479.5f, 0xFF000000);
    SetTextured(true, true);
    // A destination factor of ONE adds the glyphs' light to the lower band instead of replacing
    // it.
    SetBlend(true, dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_ONE);
    DrawQuads(font_, glyphs_);
    SetBlend(true, dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_INVSRCALPHA);
    DrawQuads(logo_, logos_);
    SetTextured(false, false);
    // The fade relies on the alpha blending set for the logos. Its lower edge lies 96 rows below
    // the 480-row picture.
    DrawRect(-0.5f, -0.5f, 639.5f, 575.5f, 0x80000000);
  }

  // Public because the fill benchmark draws with it directly; the scene still releases it.
  dx::RenderTexture* logo_ = nullptr;

 private:
  dx::RenderSystem* system_ = nullptr;
  dx::RenderDevice* device_ = nullptr;
  dx::RenderTexture* balls_ = nullptr;
  dx::RenderTexture* font_ = nullptr;
  std::vector<Quad> stars_, logos_, glyphs_, ring_;
};

void BM_SoftDeviceBusyFrame(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.DrawFrame();
    benchmark::DoNotOptimize(soft::SoftwareBackBuffer(scene.Device())[0]);
  }
}
BENCHMARK(BM_SoftDeviceBusyFrame)->Unit(benchmark::kMillisecond);

// One 640x480 quad: 0 = opaque untextured, 1 = the black fade overlay, 2 = bilinear picture alpha-blended.
void BM_SoftDeviceFullScreenFill(benchmark::State& state) {
  Scene scene;
  const int kind = static_cast<int>(state.range(0));
  scene.SetTextured(kind == 2, true);
  if (kind == 0) {
    scene.SetBlend(false, dx::D3DBLEND_ONE, dx::D3DBLEND_ZERO);
  } else {
    scene.SetBlend(true, dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_INVSRCALPHA);
  }
  // Stretches the 500x100 logo 1.28 times across and 4.8 times down, so the bilinear filter works
  // on an enlarged picture.
  const std::vector<Quad> picture = {SpriteQuad(320, 240, 640, 480, 0, 0, 0, 500, 100, 500, 100, 0xFFFFFFFF)};
  for (auto _ : state) {
    if (kind == 2) {
      scene.DrawQuads(scene.logo_, picture);
    } else {
      // Nothing is cleared between iterations, so the half-transparent overlay blends over the
      // previous iteration's result.
      scene.DrawRect(-0.5f, -0.5f, 639.5f, 479.5f, kind == 0 ? 0xFF203040 : 0x80000000);
    }
    benchmark::DoNotOptimize(soft::SoftwareBackBuffer(scene.Device())[0]);
  }
}
BENCHMARK(BM_SoftDeviceFullScreenFill)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
