// sine_scroller.cpp -- drawing, colouring, rocking and feeding the scroller's cells.
#include "scene/sine_scroller.h"

#include "core/sine_tables.h"
#include "gfx/device_handle.h"
#include "gfx/glyphs.h"
#include "gfx/render_presets.h"
#include "gfx/sprite.h"

int32_t scrollerTextPos = 0;
int32_t scrollerColourPhase = 0;
int32_t scrollerWobblePhase = 0;

namespace {

constexpr int kCellPitch = 24;
constexpr int kReentryX = 648;
constexpr int kExitX = -24;
constexpr float kRockAmplitude = 1024.0f;  // a quarter turn either way
constexpr int kWobbleStep = 32;
constexpr int kGlyphSize = 16;
constexpr int kSourceCell = 8;

bool IsEndMarker(char c) { return c == '\0' || c == 'r'; }

// The next character of the text; past the end marker the text starts again.
char NextCharacter(const ScrollerSource& source) {
  char c = scrollerTextPos >= 0 && scrollerTextPos < source.limit ? source.text[scrollerTextPos] : '\0';
  ++scrollerTextPos;
  if (IsEndMarker(c)) {
    c = source.text[0];
    scrollerTextPos = 1;
  }
  return c;
}

}  // namespace

void DrawSineScroller(ScrollerCell (&cells)[kScrollerCellCount], int32_t& head, const ImageTexture& font8,
                      const uint32_t palette[256], int scrollerY, const ScrollerSource& source) {
  ApplyBaseRenderStates();
  SetTextureFiltering(true);
  deviceHandle->SetTexture(0, font8.texture);

  int angle = static_cast<int>(SineTable[scrollerWobblePhase & kAngleMask] * kRockAmplitude);
  if (angle < 0) angle += kAngleSteps;
  // Only the low 12 bits are ever used: let the phase wrap as two's complement, without overflow.
  scrollerWobblePhase = static_cast<int32_t>(static_cast<uint32_t>(scrollerWobblePhase) + kWobbleStep);

  for (int i = 0; i < kScrollerCellCount; ++i) {
    const ScrollerCell& cell = cells[(head + i) % kScrollerCellCount];
    // Spaces, NULs and characters the font lacks hold their place but stay blank.
    const int cellIndex = FindGlyphCell(Font8Charset, cell.glyph);
    if (cellIndex < 0) continue;
    // Cells on screen are at x >= -23, so the shifted term is never negative.
    const uint32_t colour = palette[(((cell.x + kCellPitch) >> 2) + scrollerColourPhase) & 255];
    DrawSprite(font8, static_cast<float>(cell.x), static_cast<float>(scrollerY), kGlyphSize, kGlyphSize,
               kGlyphSize / 2, kGlyphSize / 2, cellIndex * kSourceCell, 0, kSourceCell, kSourceCell, angle,
               255, static_cast<int>(colour));
  }
  scrollerColourPhase = (scrollerColourPhase - 1) & 255;

  for (ScrollerCell& cell : cells) {
    cell.x -= 1;
    if (cell.x > kExitX) continue;
    cell.x = kReentryX;
    cell.glyph = NextCharacter(source);
    // The cell leaving at the left is always the head, so the head stays leftmost.
    head = (head + 1) % kScrollerCellCount;
  }
}
