// text_ring.cpp -- placing and turning the ring's glyphs.
#include "scene/text_ring.h"

#include <cstring>

#include "core/screen.h"
#include "core/sine_tables.h"
#include "gfx/glyphs.h"
#include "gfx/render_presets.h"

namespace scene {

const char ringText[kRingTextSize] = "KESTRAN - INTRO - DIVISION --- ";

namespace {

constexpr int kRingGlyphs = 64;
constexpr int kGlyphSpacing = 128;  // 11.25 degrees
constexpr float kRadius = 256.0f;
constexpr int kRingAlpha = 24;

}  // namespace

TextRing::TextRing() { std::memcpy(text, ringText, kRingTextSize); }

void TextRing::SetText(const char* newText) {
  std::memcpy(text, newText, kRingTextSize - 1);
  text[kRingTextSize - 1] = '\0';
}

void TextRing::Draw(const gfx::DrawContext& context, const gfx::ImageTexture& font16) {
  gfx::SetTextureFiltering(context.device, gfx::TextureFilter::Linear);
  // Only the angle's low 12 bits count anywhere; masking first keeps the sums below in range
  // once the angle has wrapped around the 32-bit integers.
  const int turn = ringAngle & core::kAngleMask;
  for (int i = 0; i < kRingGlyphs; ++i) {
    const int a = (turn + kGlyphSpacing * i) & core::kAngleMask;
    const int x = static_cast<int>(context.tables.CosineTable[a] * kRadius + core::kScreenCentreX);
    const int y = static_cast<int>(context.tables.SineTable[a] * kRadius + core::kScreenCentreY);
    // A quarter turn beyond the position angle stands the glyph with its top outwards.
    gfx::DrawGlyph16(context, font16, x, y, text[i & (kRingTextSize - 1)],
                          turn + core::kQuarterTurn + kGlyphSpacing * i, kRingAlpha);
  }
  // Every use masks the angle: let it wrap as two's complement, without overflow.
  ringAngle = static_cast<int32_t>(static_cast<uint32_t>(ringAngle) - 4u);
}

}  // namespace scene
