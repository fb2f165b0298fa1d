// sine_scroller.h -- the rainbow scroller in the bottom band: the scroller text moves right
// to left one pixel a frame in 28 cells of 24 pixels, every glyph rocking by the same angle.
#pragma once

#include <cstdint>

#include "gfx/draw_context.h"
#include "gfx/image_texture.h"
#include "scene/colour_tables.h"

namespace scene {

struct ScrollerCell {
  int32_t x;   // screen x of the glyph's centre
  char glyph;  // the character shown in this cell
};

constexpr int kScrollerCellCount = 28;

// Where the scroller reads its text: `text[0..limit-1]`, ended by the first NUL or
// lower-case 'r'; reaching `limit` counts as the end too, so no read leaves the buffer.
struct ScrollerSource {
  const char* text;
  int limit;
};

class SineScroller {
 public:
  // The cells start blank, 24 pixels apart from x = 0, with cell 0 at the head.
  SineScroller();

  // The per-frame layer: draws the cells left to right from the head, then moves every cell one
  // pixel left; a cell that passes x = -24 re-enters at 648 with the next character.
  void Draw(const gfx::DrawContext& context, const gfx::ImageTexture& font8,
            const uint32_t palette[kColourTableSize], int scrollerY, const ScrollerSource& source);

  ScrollerCell scrollerCells[kScrollerCellCount];
  int32_t scrollerHead = 0;         // the leftmost cell
  int32_t scrollerTextPos = 0;      // index of the next character to bring in
  int32_t scrollerColourPhase = 0;  // 0..255, added to the colour index; -1 a frame
  int32_t scrollerWobblePhase = 0;  // +32 a frame, never wrapped; masked when used

 private:
  // The next character of the text; past the end marker the text starts again.
  char NextCharacter(const ScrollerSource& source);
};

}  // namespace scene
