// glyphs.cpp -- the character lists of the three fonts and the glyph quads.
#include "gfx/glyphs.h"

#include "gfx/sprite.h"

namespace gfx {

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

namespace {

// One 8 x 24 glyph quad centred on (x, y) from a font cell srcWidth x srcHeight at srcX.
void DrawGlyphQuad(const DrawContext& context, const ImageTexture& font, int x, int y, int srcX, int srcWidth,
                   int srcHeight, int angle, uint32_t rgb, int alpha) {
  context.device.SetTexture(0, font.texture);
  SpriteQuad quad;
  quad.x = static_cast<float>(x);
  quad.y = static_cast<float>(y);
  quad.width = kGlyphQuadWidth;
  quad.height = kGlyphQuadHeight;
  quad.pivotX = kGlyphQuadWidth / 2;
  quad.pivotY = kGlyphQuadHeight / 2;
  quad.srcX = srcX;
  quad.srcWidth = srcWidth;
  quad.srcHeight = srcHeight;
  quad.angle = angle;
  quad.alpha = alpha;
  quad.rgb = rgb;
  DrawSprite(context, font, quad);
}

}  // namespace

void DrawGlyph16(const DrawContext& context, const ImageTexture& font16, int x, int y, char c, int angle,
                 int alpha) {
  const int cell = FindGlyphCell(Font16Charset, c);
  if (cell < 0) return;
  // The 16th column of a cell is never sampled; the glyph is squeezed into 8 x 24.
  DrawGlyphQuad(context, font16, x, y, cell * kFont16CellPitch, kFont16DrawnWidth, 16, angle,
                SpriteQuad{}.rgb, alpha);
}

void DrawGlyph12(const DrawContext& context, const ImageTexture& font12, int x, int y, char c, int angle,
                 uint32_t rgb, int alpha) {
  const int cell = FindGlyphCell(Font12Charset, c);
  if (cell < 0) return;
  // Cells are 9 pixels apart; the blank 9th column is left out and the glyph doubled in height.
  DrawGlyphQuad(context, font12, x, y, cell * kFont12CellPitch, kFont12DrawnWidth, 12, angle, rgb, alpha);
}

}  // namespace gfx
