// pages.h -- the two text pages over the scene: the menu (title and option rows, the
// highlighted row swaying) and the credits (heading, five lines, a blinking prompt), with the
// 64-frame cross-fade between them. All text is 12-px glyphs on an 8 x 24 grid, added on.
#pragma once

#include <cstdint>
#include <string_view>

#include "gfx/draw_context.h"
#include "gfx/image_texture.h"
#include "menu/option_menu.h"
#include "menu/text_block.h"

namespace menu {

constexpr int kGridColumns = 80;
constexpr int kGridColumnWidth = 8;
constexpr int kGridRowHeight = 24;

// What page text is written with: the device and tables, the 12-px font, and the alpha every
// glyph of the page gets.
struct PagePen {
  const gfx::DrawContext& context;
  const gfx::ImageTexture& font12;
  int alpha;
};

// One glyph centred on grid point (col * 8 + dx, row * 24 + dy), truncated toward zero.
// The alpha byte of rgb is not used.
void DrawTextCell(const PagePen& pen, int col, int row, float dx, float dy, char ch, int angle, uint32_t rgb);
// One cell per character; spaces and characters missing from the font take their cell.
void DrawTextRun(const PagePen& pen, int col, int row, float dx, float dy, std::string_view text, int angle,
                 uint32_t rgb);
// Centred on the 80-column grid: starts at column (80 - length) >> 1.
void DrawCentredText(const PagePen& pen, int row, std::string_view text, int angle, uint32_t rgb);

class Pages {
 public:
  // One list row: name, dotted leader and YES/NO, or "START GAME" on the row after the options.
  void DrawOptionRow(const PagePen& pen, const TextBlock& block, int colBase, int row, int index, int flag,
                     bool isCursor) const;
  void DrawMenuPage(const PagePen& pen, const TextBlock& block);
  void DrawCreditsPage(const PagePen& pen, const TextBlock& block, bool showPrompt);
  // The per-frame step of the scene composition: additive, linear-filtered text. The menu is
  // drawn at pageFade; once the credits are reached they cross-fade in at 255 - pageFade while
  // pageFade counts down to 0.
  void Draw(const gfx::DrawContext& context, const gfx::ImageTexture& font12,
            const TextBlock& block, int32_t& pageFade);

  // The list index of the option row drawn under screen point (x, y) while the menu page takes
  // keys, or -1: a row is its 24-pixel band of the grid across the columns its widest row can
  // use, widened by the highlighted row's sway, so a pointer finds the row the eye sees.
  int OptionRowAt(int x, int y) const;

  OptionMenu optionMenu;
  // Phase of the highlighted row's sway, 0..4095; advances while the menu is drawn.
  int32_t cursorPhase = 0;
  // The prompt's blink counter, 0..63: shown on 39 calls of every 64.
  int32_t promptBlink = 0;
};

}  // namespace menu
