// logo_trail.cpp -- the logo's breathing and its two taps into the size history.
#include "scene/logo_trail.h"

#include "core/sine_tables.h"
#include "gfx/device_handle.h"
#include "gfx/render_presets.h"
#include "gfx/sprite.h"

namespace {

constexpr float kLogoCentreX = 320.0f;
constexpr float kLogoCentreY = 52.0f;
constexpr int kLogoWidth = 448;
constexpr int kLogoHeight = 88;
constexpr int kEchoAlpha = 64;

void DrawTrailEntry(const ImageTexture& logo, const TrailEntry& entry, int alpha) {
  DrawSprite(logo, entry.x, entry.y, static_cast<int>(entry.width), static_cast<int>(entry.height),
             static_cast<int>(entry.width * 0.5f), static_cast<int>(entry.height * 0.5f), 0, 0, kLogoWidth,
             kLogoHeight, 0, alpha, 0xFFFFFF);
}

}  // namespace

TrailEntry logoTrail[kLogoTrailLength] = {
    {320.0f, 52.0f, 448.0f, 88.0f}, {320.0f, 52.0f, 448.0f, 88.0f}, {320.0f, 52.0f, 448.0f, 88.0f},
    {320.0f, 52.0f, 448.0f, 88.0f}, {320.0f, 52.0f, 448.0f, 88.0f}, {320.0f, 52.0f, 448.0f, 88.0f},
    {320.0f, 52.0f, 448.0f, 88.0f}, {320.0f, 52.0f, 448.0f, 88.0f}, {320.0f, 52.0f, 448.0f, 88.0f},
    {320.0f, 52.0f, 448.0f, 88.0f}, {320.0f, 52.0f, 448.0f, 88.0f}, {320.0f, 52.0f, 448.0f, 88.0f},
    {320.0f, 52.0f, 448.0f, 88.0f}, {320.0f, 52.0f, 448.0f, 88.0f}, {320.0f, 52.0f, 448.0f, 88.0f},
    {320.0f, 52.0f, 448.0f, 88.0f},
};
int32_t trailIndex = 0;
int32_t swingPhase = 0;
float widthPhase = 0.0f;
float heightPhase = 1024.0f;

void DrawLogoTrail(const ImageTexture& logo, const SceneLayout& layout) {
  SetTextureFiltering(true);
  SetBlendMode(BlendAlpha);

  // 60 + trunc(32 sin): the width swing's own amplitude breathes between 28 and 92.
  const int amplitude = 60 - static_cast<int>(SineTable[swingPhase] * -32.0f);
  swingPhase = (swingPhase + 4) & kAngleMask;
  const int width =
      static_cast<int>(static_cast<float>(amplitude) * SineTable[static_cast<int>(widthPhase) & kAngleMask] +
                       static_cast<float>(kLogoWidth));
  const int height = static_cast<int>(static_cast<float>(layout.logoHeightSwing) *
                                          SineTable[static_cast<int>(heightPhase) & kAngleMask] +
                                      static_cast<float>(layout.logoBaseHeight));
  widthPhase += 28.0f;
  heightPhase += 16.0f;
  logoTrail[trailIndex] =
      TrailEntry{kLogoCentreX, kLogoCentreY, static_cast<float>(width), static_cast<float>(height)};

  deviceHandle->SetTexture(0, logo.texture);
  DrawTrailEntry(logo, logoTrail[(trailIndex - 1) & (kLogoTrailLength - 1)], 255);
  // The echo goes on top, so where the two overlap its faint copy shows over the logo.
  DrawTrailEntry(logo, logoTrail[(trailIndex - 9) & (kLogoTrailLength - 1)], kEchoAlpha);
  trailIndex = (trailIndex + 1) & (kLogoTrailLength - 1);
}
