// sine_scroller.h -- the rainbow scroller in the bottom band: the scroller text moves right
// to left one pixel a frame in 28 cells of 24 pixels, every glyph rocking by the same angle.
#pragma once

#include <cstdint>

#include "app/intro_app.h"
#include "gfx/image_texture.h"

extern int32_t scrollerTextPos;      // index of the next character to bring in
extern int32_t scrollerColourPhase;  // 0..255, added to the colour index; -1 a frame
extern int32_t scrollerWobblePhase;  // +32 a frame, never wrapped; masked when used

// Where the scroller reads its text: `text[0..limit-1]`, ended by the first NUL or
// lower-case 'r'; reaching `limit` counts as the end too, so no read leaves the buffer.
struct ScrollerSource {
  const char* text;
  int limit;
};

// The per-frame layer: draws the cells left to right from `head`, then moves every cell one
// pixel left; a cell that passes x = -24 re-enters at 648 with the next character.
void DrawSineScroller(ScrollerCell (&cells)[kScrollerCellCount], int32_t& head, const ImageTexture& font8,
                      const uint32_t palette[256], int scrollerY, const ScrollerSource& source);
