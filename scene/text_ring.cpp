// text_ring.cpp -- placing and turning the ring's glyphs.
#include "scene/text_ring.h"

#include "core/sine_tables.h"
#include "gfx/glyphs.h"
#include "gfx/render_presets.h"

const char ringText[kRingTextSize] = "KESTRAN - INTRO - DIVISION --- ";
int32_t ringAngle = 0;

namespace {

constexpr int kRingGlyphs = 64;
constexpr int kGlyphSpacing = 128;  // 11.25 degrees
constexpr float kRadius = 256.0f;
constexpr int kRingAlpha = 24;

}  // namespace

void DrawTextRing(const ImageTexture& font16) {
  SetTextureFiltering(true);
  // Only the angle's low 12 bits count anywhere; masking first keeps the sums below in range
  // once the angle has wrapped around the 32-bit integers.
  const int turn = ringAngle & kAngleMask;
  for (int i = 0; i < kRingGlyphs; ++i) {
    const int a = (turn + kGlyphSpacing * i) & kAngleMask;
    const int x = static_cast<int>(CosineTable[a] * kRadius + 320.0f);
    const int y = static_cast<int>(SineTable[a] * kRadius + 240.0f);
    // A quarter turn beyond the position angle stands the glyph with its top outwards.
    DrawGlyph16(font16, x, y, ringText[i & (kRingTextSize - 1)], turn + 1024 + kGlyphSpacing * i, kRingAlpha);
  }
  // Every use masks the angle: let it wrap as two's complement, without overflow.
  ringAngle = static_cast<int32_t>(static_cast<uint32_t>(ringAngle) - 4u);
}
