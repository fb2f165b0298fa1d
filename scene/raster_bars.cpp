// raster_bars.cpp -- the bands, the copper texture and the copper lines.
#include "scene/raster_bars.h"

#include "core/screen.h"
#include "gfx/render_presets.h"
#include "gfx/sprite.h"

namespace scene {

namespace {

// Paints two black bands over the scene and a moving copper line inside each. CreateCopperTexture
// must run before the lines can appear; after that, Draw refills the texture from the gradient
// each frame and stretches it across the screen twice, once mirrored. The scrolling comes only
// from copperOffset, which rotates the gradient within the texture while the quads stay in place.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

}  // namespace

void RasterBars::CreateCopperTexture(dx::RenderDevice& device, const uint32_t gradient[kColourTableSize]) {
  dx::RenderTexture* texture = nullptr;
  device.CreateTexture(kCopperTextureWidth, kCopperTextureHeight, 1, 0, dx::D3DFMT_A8R8G8B8,
                       dx::D3DPOOL_MANAGED, &texture);
  // If creation fails, the pointer is still null here; the fill returns at once and Draw later
  // skips the lines.
  FillCopperTexture(texture, gradient, 0);
  CopperTexture = texture;
}

void FillCopperTexture(dx::RenderTexture* texture, const uint32_t gradient[kColourTableSize], int offset) {
  if (texture == nullptr) return;
  dx::LockedRect locked = {};
  // A negative result means the lock failed, so there are no texels to write and nothing to
  // unlock.
  if (texture->LockRect(0, &locked, nullptr, 0) < 0) return;
  uint32_t* row = static_cast<uint32_t*>(locked.pBits);
  // The mask makes the gradient circular: at offset 3, texel 0 takes entry 3 and texel 253 takes
  // entry 0. Only the first row is written, so the row pitch is not needed.
  for (int i = 0; i < kCopperTextureWidth; ++i) row[i] = gradient[(i + offset) & (kColourTableSize - 1)];
  texture->UnlockRect(0);
}

void DrawGradientRect(dx::RenderDevice& device, int y, int height, int x, int width, uint32_t topColour,
                      uint32_t bottomColour) {
  // Direct3D 8 puts pixel centres at whole coordinates, so the half-pixel shift makes the edges
  // fall between pixels. The bottom band, y 382 and height 98, spans 381.5 to 479.5 and covers
  // rows 382 to 479 exactly.
  const float left = static_cast<float>(x) - 0.5f;
  const float right = static_cast<float>(x) + static_cast<float>(width) - 0.5f;
  const float top = static_cast<float>(y) - 0.5f;
  const float bottom = static_cast<float>(y) + static_cast<float>(height) - 0.5f;
  const core::ScreenVertex vertices[4] = {
      {left, top, 1.0f, 1.0f, topColour},
      {right, top, 1.0f, 1.0f, topColour},
      {left, bottom, 1.0f, 1.0f, bottomColour},
      {right, bottom, 1.0f, 1.0f, bottomColour},
  };
  device.SetTexture(0, nullptr);
  device.SetTextureStageState(0, dx::D3DTSS_COLOROP, dx::D3DTOP_DISABLE);
  device.SetRenderState(dx::D3DRS_ZENABLE, 0);
  device.SetRenderState(dx::D3DRS_ALPHABLENDENABLE, 0);
  device.SetVertexShader(dx::kScreenVertexFormat);
  device.DrawPrimitiveUP(dx::D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(core::ScreenVertex));
}

void DrawCopperLine(dx::RenderDevice& device, int y, dx::RenderTexture* texture, bool mirrored) {
  // Swapping the u values reverses the picture, so the same growing offset that moves the gradient
  // left on a plain line moves it right on a mirrored one.
  const float uLeft = mirrored ? 1.0f : 0.0f;
  const float uRight = mirrored ? 0.0f : 1.0f;
  const float top = static_cast<float>(y);
  const float bottom = static_cast<float>(y + 1);
  const float right = static_cast<float>(core::kScreenWidth);
  // The quad is one pixel high and covers only row y, which takes the top edge's texture
  // coordinates; the bottom vertices' u values never show.
  const core::SpriteVertex vertices[4] = {
      {0.0f, top, 0.0f, 0xFFFFFFFFu, uLeft, 0.0f},
      {right, top, 0.0f, 0xFFFFFFFFu, uRight, 0.0f},
      {0.0f, bottom, 0.0f, 0xFFFFFFFFu, uRight, 0.25f},
      {right, bottom, 0.0f, 0xFFFFFFFFu, uLeft, 0.25f},
  };
  device.SetTexture(0, texture);
  device.SetVertexShader(dx::kSpriteVertexFormat);
  device.DrawPrimitiveUP(dx::D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(core::SpriteVertex));
}

void RasterBars::Draw(dx::RenderDevice& device, const SceneLayout& layout,
                      const uint32_t gradient[kColourTableSize]) {
  gfx::SetBlendMode(device, gfx::BlendOpaque);
  gfx::SetTextureFiltering(device, gfx::TextureFilter::Point);
  // The bands go down before the copper lines, which lie inside them and would otherwise be
  // painted over.
  DrawGradientRect(device, 0, layout.topBandHeight, 0, core::kScreenWidth, kOpaqueBlack, kOpaqueBlack);
  DrawGradientRect(device, layout.bottomBandTop, layout.bottomBandHeight, 0, core::kScreenWidth, kOpaqueBlack,
                   kOpaqueBlack);
  // The gradient rectangles left texturing disabled; the point filtering stays.
  gfx::SetBlendMode(device, gfx::BlendAlpha);
  gfx::ApplyBaseRenderStates(device);
  if (CopperTexture != nullptr) {
    // Both lines share this one texture, so a single fill per frame keeps them at the same offset.
    FillCopperTexture(CopperTexture, gradient, copperOffset);
    // One black band row separates each line from the open middle of the screen.
    DrawCopperLine(device, layout.topBandHeight - 2, CopperTexture, false);
    // With the bottom band starting at row 382, this line lands on row 383 and leaves row 382
    // black.
    DrawCopperLine(device, layout.bottomBandTop + 1, CopperTexture, true);
  }
  // The step of 3 shares no factor with 256, so the offset takes every value before repeating:
  // after 255 comes 2, and the cycle lasts 256 frames.
  copperOffset = (copperOffset + 3) & (kColourTableSize - 1);
}

}  // namespace scene
