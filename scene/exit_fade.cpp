// exit_fade.cpp -- the black overlay that ends the show and the quit request after it.
#include "scene/exit_fade.h"

#include "core/screen.h"
#include "gfx/render_presets.h"
#include "gfx/sprite.h"

namespace scene {

namespace {
constexpr int kFadeStep = 2;
}  // namespace

void DrawFadeOverlay(dx::RenderDevice& device, int alpha) {
  const uint32_t black = static_cast<uint32_t>(alpha) << 24;
  // Taller than the screen: the part below it is clipped away.
  constexpr float kRight = core::kScreenWidth - 0.5f;
  constexpr float kBottom = 575.5f;
  const core::ScreenVertex corners[4] = {
      {-0.5f, -0.5f, 1.0f, 1.0f, black},
      {kRight, -0.5f, 1.0f, 1.0f, black},
      {-0.5f, kBottom, 1.0f, 1.0f, black},
      {kRight, kBottom, 1.0f, 1.0f, black},
  };
  device.SetTexture(0, nullptr);
  device.SetTextureStageState(0, dx::D3DTSS_COLOROP, dx::D3DTOP_DISABLE);
  device.SetRenderState(dx::D3DRS_ZENABLE, 0);
  device.SetRenderState(dx::D3DRS_ALPHABLENDENABLE, 1);
  device.SetRenderState(dx::D3DRS_SRCBLEND, dx::D3DBLEND_SRCALPHA);
  device.SetRenderState(dx::D3DRS_DESTBLEND, dx::D3DBLEND_INVSRCALPHA);
  device.SetVertexShader(dx::kScreenVertexFormat);
  device.DrawPrimitiveUP(dx::D3DPT_TRIANGLESTRIP, 2, corners, sizeof(core::ScreenVertex));
}

void ExitFade::Step(dx::RenderDevice& device, dx::WindowSystem& window) {
  if (fadeLevel >= 255) {
    quitPosted = true;
    window.PostQuitMessage(0);
    return;
  }
  gfx::SetTextureFiltering(device, gfx::TextureFilter::Point);
  DrawFadeOverlay(device, fadeLevel);
  fadeLevel += kFadeStep;
}

}  // namespace scene
