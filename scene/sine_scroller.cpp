// sine_scroller.cpp -- drawing, colouring, rocking and feeding the scroller's cells.
#include "scene/sine_scroller.h"

#include "core/sine_tables.h"
#include "gfx/glyphs.h"
#include "gfx/render_presets.h"
#include "gfx/sprite.h"

namespace scene {

namespace {

constexpr int kCellPitch = 24;
constexpr int kReentryX = 648;
constexpr int kExitX = -24;
constexpr float kRockAmplitude = 1024.0f;  // a quarter turn either way
constexpr int kWobbleStep = 32;
constexpr int kGlyphSize = 16;
constexpr int kSourceCell = gfx::kFont8CellPitch;

bool IsEndMarker(char c) { return c == '\0' || c == 'r'; }

}  // namespace

SineScroller::SineScroller() {
  for (int i = 0; i < kScrollerCellCount; ++i) scrollerCells[i] = ScrollerCell{kCellPitch * i, ' '};
}

char SineScroller::NextCharacter(const ScrollerSource& source) {
  char c = scrollerTextPos >= 0 && scrollerTextPos < source.limit ? source.text[scrollerTextPos] : '\0';
  ++scrollerTextPos;
  if (IsEndMarker(c)) {
    c = source.text[0];
    scrollerTextPos = 1;
  }
  return c;
}

void SineScroller::Draw(const gfx::DrawContext& context, const gfx::ImageTexture& font8,
                        const uint32_t palette[kColourTableSize], int scrollerY,
                        const ScrollerSource& source) {
  gfx::ApplyBaseRenderStates(context.device);
  gfx::SetTextureFiltering(context.device, gfx::TextureFilter::Linear);
  context.device.SetTexture(0, font8.texture);

  int angle =
      static_cast<int>(context.tables.SineTable[scrollerWobblePhase & core::kAngleMask] * kRockAmplitude);
  if (angle < 0) angle += core::kAngleSteps;
  // Only the low 12 bits are ever used: let the phase wrap as two's complement, without overflow.
  scrollerWobblePhase = static_cast<int32_t>(static_cast<uint32_t>(scrollerWobblePhase) + kWobbleStep);

  for (int i = 0; i < kScrollerCellCount; ++i) {
    const ScrollerCell& cell = scrollerCells[(scrollerHead + i) % kScrollerCellCount];
    // Spaces, NULs and characters the font lacks hold their place but stay blank.
    const int cellIndex = gfx::FindGlyphCell(gfx::Font8Charset, cell.glyph);
    if (cellIndex < 0) continue;
    // Cells on screen are at x >= -23, so the shifted term is never negative.
    const uint32_t colour = palette[(((cell.x + kCellPitch) >> 2) + scrollerColourPhase) & 255];
    gfx::SpriteQuad quad;
    quad.x = static_cast<float>(cell.x);
    quad.y = static_cast<float>(scrollerY);
    quad.width = kGlyphSize;
    quad.height = kGlyphSize;
    quad.pivotX = kGlyphSize / 2;
    quad.pivotY = kGlyphSize / 2;
    quad.srcX = cellIndex * kSourceCell;
    quad.srcWidth = kSourceCell;
    quad.srcHeight = kSourceCell;
    quad.angle = angle;
    quad.rgb = colour;
    gfx::DrawSprite(context, font8, quad);
  }
  scrollerColourPhase = (scrollerColourPhase - 1) & 255;

  for (ScrollerCell& cell : scrollerCells) {
    cell.x -= 1;
    if (cell.x > kExitX) continue;
    cell.x = kReentryX;
    cell.glyph = NextCharacter(source);
    // The cell leaving at the left is always the head, so the head stays leftmost.
    scrollerHead = (scrollerHead + 1) % kScrollerCellCount;
  }
}

}  // namespace scene
