// glyphs.cpp -- the character lists of the three fonts and the glyph quads.
#include "gfx/glyphs.h"

#include "gfx/device_handle.h"
#include "gfx/sprite.h"

const char Font16Charset[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
const char Font12Charset[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890/?!@.,()-\"':><+";
const char Font8Charset[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789><*/\\,.'&-:+@";

static_assert(sizeof(Font16Charset) == 38 + 1, "16-px font: 38 cells with glyphs or blank");
static_assert(sizeof(Font12Charset) == 52 + 1, "12-px font: 52 cells with glyphs or blank");
static_assert(sizeof(Font8Charset) == 50 + 1, "8-px font: 50 cells with glyphs or blank");

int FindGlyphCell(const char* charset, char c) {
  // A space would match the blank cell 0: it is "not drawn" rather than drawn blank.
  if (c == ' ' || c == '\0') return -1;
  for (int i = 0; charset[i] != '\0'; ++i) {
    if (charset[i] == c) return i;
  }
  return -1;
}

int DrawGlyph16(const ImageTexture& font16, int x, int y, char c, int angle, int alpha) {
  const int cell = FindGlyphCell(Font16Charset, c);
  if (cell < 0) return 0;
  deviceHandle->SetTexture(0, font16.texture);
  // The 16th column of a cell is never sampled; the glyph is squeezed into 8 x 24.
  DrawSprite(font16, static_cast<float>(x), static_cast<float>(y), 8, 24, 4, 12, cell * 16, 0, 15, 16, angle,
             alpha, 0xFFFFFF);
  return 0;
}

int DrawGlyph12(const ImageTexture& font12, int x, int y, char c, int angle, int rgb, int alpha) {
  const int cell = FindGlyphCell(Font12Charset, c);
  if (cell < 0) return 0;
  deviceHandle->SetTexture(0, font12.texture);
  // Cells are 9 pixels apart; the blank 9th column is left out and the glyph doubled in height.
  DrawSprite(font12, static_cast<float>(x), static_cast<float>(y), 8, 24, 4, 12, cell * 9, 0, 8, 12, angle,
             alpha, rgb);
  return 0;
}
