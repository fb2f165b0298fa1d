// text_ring.h -- a faint ring of 64 glyphs of the 16-px font, radius 256 about the screen
// centre, tops outwards, turning counter-clockwise once in 1024 frames.
#pragma once

#include <cstdint>

#include "gfx/draw_context.h"
#include "gfx/image_texture.h"

namespace scene {

constexpr int kRingTextSize = 32;
// The program's own text, shown twice around the ring; the spaces and the closing NUL draw
// nothing. A release may bring another.
extern const char ringText[kRingTextSize];

class TextRing {
 public:
  TextRing();
  // The ring's text from now on: kRingTextSize - 1 characters; the closing NUL is the ring's.
  void SetText(const char* text);

  // The per-frame layer, drawn right after the starfield with its alpha blending.
  void Draw(const gfx::DrawContext& context, const gfx::ImageTexture& font16);

  // The ring's turn in 1/4096 of a turn: -4 a frame, never wrapped.
  int32_t ringAngle = 0;
  char text[kRingTextSize];
};

}  // namespace scene
