// logo_trail.h -- the breathing logo in the top band: width and height swing on three sine
// phases about a fixed centre, and a faint echo eight frames behind is drawn over it.
#pragma once

#include <cstdint>

#include "gfx/draw_context.h"
#include "gfx/image_texture.h"
#include "scene/scene_layout.h"

namespace scene {

// One remembered placement of the logo: centre on screen and size in pixels.
struct TrailEntry {
  float x;
  float y;
  float width;
  float height;
};

constexpr int kLogoTrailLength = 16;

class LogoTrail {
 public:
  // Every history entry starts as the logo at rest: 448 x 88 about (320, 52).
  LogoTrail();

  // The per-frame layer: computes this frame's size into the history, then draws the logo
  // from the entry written last frame and the echo from nine frames back.
  void Draw(const gfx::DrawContext& context, const gfx::ImageTexture& logo,
            const SceneLayout& layout);

  // The size history; only the entries one and nine frames old are ever read.
  TrailEntry logoTrail[kLogoTrailLength];
  int32_t trailIndex = 0;       // the entry written next, 0..15
  int32_t swingPhase = 0;       // phase of the width swing's amplitude, 0..4095, +4 a frame
  float widthPhase = 0.0f;      // +28 a frame, never reduced; its integer part indexes the sine
  float heightPhase = 1024.0f;  // +16 a frame, from a quarter turn
};

}  // namespace scene
