// logo_trail.h -- the breathing logo in the top band: width and height swing on three sine
// phases about a fixed centre, and a faint echo eight frames behind is drawn over it.
#pragma once

#include <cstdint>

#include "gfx/image_texture.h"
#include "scene/scene_layout.h"

// One remembered placement of the logo: centre on screen and size in pixels.
struct TrailEntry {
  float x;
  float y;
  float width;
  float height;
};

constexpr int kLogoTrailLength = 16;

// The size history; only the entries one and nine frames old are ever read.
extern TrailEntry logoTrail[kLogoTrailLength];
extern int32_t trailIndex;  // the entry written next, 0..15
extern int32_t swingPhase;  // phase of the width swing's amplitude, 0..4095, +4 a frame
extern float widthPhase;    // +28 a frame, never reduced; its integer part indexes the sine
extern float heightPhase;   // +16 a frame, from a quarter turn

// The per-frame layer: computes this frame's size into the history, then draws the logo
// from the entry written last frame and the echo from nine frames back.
void DrawLogoTrail(const ImageTexture& logo, const SceneLayout& layout);
