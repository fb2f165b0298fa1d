// glyphs.h -- bitmap-font text, one quad per character: the three fonts' character lists,
// the character-to-cell lookup and the 16-px and 12-px glyph operations.
#pragma once

#include <cstdint>

#include "gfx/draw_context.h"
#include "gfx/image_texture.h"

namespace gfx {

// Position i of a list is cell i of its font picture; position 0 (a space) is the blank cell.
extern const char Font16Charset[];  // 38 characters, 16-pixel cells
extern const char Font12Charset[];  // 52 characters, 9-pixel cells
extern const char Font8Charset[];   // 50 characters, 8-pixel cells

// Where each font's cells lie in its picture: cell i starts at i * pitch; the show samples the
// first `drawn` columns of it, whole height (the rest of a cell, and any cells past the list,
// are never drawn).
constexpr int kFont16CellPitch = 16, kFont16DrawnWidth = 15;
constexpr int kFont12CellPitch = 9, kFont12DrawnWidth = 8;
constexpr int kFont8CellPitch = 8, kFont8DrawnWidth = 8;

// The cell of `c` in `charset`, or -1 for a space, NUL, a byte of 128 or above, or a character
// not in the list (no case folding: lower-case letters are not drawn).
int FindGlyphCell(const char* charset, char c);

// Every glyph quad on screen is 8 x 24 pixels, whichever font it comes from.
constexpr int kGlyphQuadWidth = 8;
constexpr int kGlyphQuadHeight = 24;

// Both draw an 8 x 24 quad centred on (x, y), turned about that centre by `angle`; they bind
// the font's texture on stage 0 on every call that draws. A character without a cell makes
// no device call at all. Note the order of rgb and alpha in DrawGlyph12.
void DrawGlyph16(const DrawContext& context, const ImageTexture& font16, int x, int y, char c, int angle,
                 int alpha);
void DrawGlyph12(const DrawContext& context, const ImageTexture& font12, int x, int y, char c, int angle,
                 uint32_t rgb, int alpha);

}  // namespace gfx
