// logo_trail.cpp -- the logo's breathing and its two taps into the size history.
#include "scene/logo_trail.h"

#include "core/screen.h"
#include "core/sine_tables.h"
#include "gfx/render_presets.h"
#include "gfx/sprite.h"

namespace scene {

namespace {

// Draws a logo whose size swings with the sine table, using a ring of past sizes as a delay line.
// Each frame computes a new size, stores it in the ring, then draws two older entries, the recent
// one opaque and the other faint. The three phases and the ring index carry over between calls, so
// Draw must run exactly once per composed frame to keep the speed and the echo distance.
constexpr float kLogoCentreX = core::kScreenCentreX;
constexpr float kLogoCentreY = 52.0f;
constexpr int kLogoWidth = 448;
constexpr int kLogoHeight = 88;
constexpr int kEchoAlpha = 64;

void DrawTrailEntry(const gfx::DrawContext& context, const gfx::ImageTexture& logo,
                    const TrailEntry& entry, int alpha) {
  gfx::SpriteQuad quad;
  quad.x = entry.x;
  quad.y = entry.y;
  quad.width = static_cast<int>(entry.width);
  quad.height = static_cast<int>(entry.height);
  // Half the drawn size puts the pivot in the middle, so the logo grows about its centre; an odd
  // width of 451 gives 225.
  quad.pivotX = static_cast<int>(entry.width * 0.5f);
  quad.pivotY = static_cast<int>(entry.height * 0.5f);
  quad.srcWidth = kLogoWidth;
  quad.srcHeight = kLogoHeight;
  quad.alpha = alpha;
  gfx::DrawSprite(context, logo, quad);
}

}  // namespace

LogoTrail::LogoTrail() {
  // The echo reads slots 7 to 15 in the first nine frames, before Draw has written them, so they
  // need a valid size from the start.
  for (TrailEntry& entry : logoTrail) {
    entry = TrailEntry{kLogoCentreX, kLogoCentreY, static_cast<float>(kLogoWidth),
                       static_cast<float>(kLogoHeight)};
  }
}

void LogoTrail::Draw(const gfx::DrawContext& context, const gfx::ImageTexture& logo,
                     const SceneLayout& layout) {
  gfx::SetTextureFiltering(context.device, gfx::TextureFilter::Linear);
  gfx::SetBlendMode(context.device, gfx::BlendAlpha);
  const float* sine = context.tables.SineTable;

  // 60 + trunc(32 sin): the width swing's own amplitude breathes between 28 and 92.
  const int amplitude = 60 - static_cast<int>(sine[swingPhase] * -32.0f);
  swingPhase = (swingPhase + 4) & core::kAngleMask;
  // An amplitude of 60 and a sine of 0.5 give a width of 478. The mask folds the growing phase
  // into the table: 4200 reads entry 104.
  const int width =
      static_cast<int>(static_cast<float>(amplitude) * sine[static_cast<int>(widthPhase) & core::kAngleMask] +
                       static_cast<float>(kLogoWidth));
  const int height = static_cast<int>(static_cast<float>(layout.logoHeightSwing) *
                                          sine[static_cast<int>(heightPhase) & core::kAngleMask] +
                                      static_cast<float>(layout.logoBaseHeight));
  widthPhase += 28.0f;
  heightPhase += 16.0f;
  logoTrail[trailIndex] =
      TrailEntry{kLogoCentreX, kLogoCentreY, static_cast<float>(width), static_cast<float>(height)};

  context.device.SetTexture(0, logo.texture);
  // The mask wraps negative indices, so a trailIndex of 0 reads slots 15 and 7; this needs a
  // power-of-two ring length.
  DrawTrailEntry(context, logo, logoTrail[(trailIndex - 1) & (kLogoTrailLength - 1)], 255);
  // The echo goes on top, so where the two overlap its faint copy shows over the logo.
  DrawTrailEntry(context, logo, logoTrail[(trailIndex - 9) & (kLogoTrailLength - 1)], kEchoAlpha);
  trailIndex = (trailIndex + 1) & (kLogoTrailLength - 1);
}

}  // namespace scene
