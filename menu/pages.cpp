// pages.cpp -- the menu and credits pages and their cross-fade.
#include "menu/pages.h"

#include <algorithm>

#include "core/sine_tables.h"
#include "gfx/glyphs.h"
#include "gfx/render_presets.h"

namespace menu {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kHeadingColour = 0xFFFF00C0u;
constexpr uint32_t kPromptColour = 0xFF00FFC0u;

constexpr int kTitleRow = 6;
constexpr int kFirstListRow = 8;
constexpr float kListRowDrop = 4.0f;  // list rows sit 4 pixels below their grid row
constexpr int kCreditsColumn = 20;
constexpr int kCreditsRow = 6;
constexpr float kCreditLineDrop = 6.0f;
constexpr int kPromptRow = 13;
constexpr int kPromptLine = 6;

constexpr int kSwayPixels = 16;  // the highlighted row's furthest swing either way
constexpr int kCursorPhaseStep = 72;
constexpr int kPageFadeStep = 4;
constexpr int kPromptShownCalls = 40;  // shown while the incremented counter is below this

// The first column of the option names: centres a full row of longestNameLength + 12 columns
// on the grid.
int ListColumnBase(const OptionMenu& menu) { return (68 - menu.longestNameLength) >> 1; }

}  // namespace

void DrawTextCell(const PagePen& pen, int col, int row, float dx, float dy, char ch, int angle,
                  uint32_t rgb) {
  const int x = static_cast<int>(static_cast<float>(col * kGridColumnWidth) + dx);
  const int y = static_cast<int>(static_cast<float>(row * kGridRowHeight) + dy);
  gfx::DrawGlyph12(pen.context, pen.font12, x, y, ch, angle, rgb & 0xFFFFFFu, pen.alpha);
}

void DrawTextRun(const PagePen& pen, int col, int row, float dx, float dy, std::string_view text, int angle,
                 uint32_t rgb) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    DrawTextCell(pen, col + static_cast<int>(i), row, dx, dy, text[i], angle, rgb);
  }
}

void DrawCentredText(const PagePen& pen, int row, std::string_view text, int angle, uint32_t rgb) {
  // An arithmetic shift: a text wider than the grid starts left of column 0.
  const int col = (kGridColumns - static_cast<int>(text.size())) >> 1;
  DrawTextRun(pen, col, row, 0.0f, 0.0f, text, angle, rgb);
}

void Pages::DrawOptionRow(const PagePen& pen, const TextBlock& block, int colBase, int row, int index,
                          int flag, bool isCursor) const {
  const OptionMenu& menu = optionMenu;
  float dx = 0.0f;
  int angle = 0;
  if (isCursor) {
    const float s = pen.context.tables.SineTable[cursorPhase & core::kAngleMask];
    dx = s * static_cast<float>(kSwayPixels);
    angle = static_cast<int>(s * 200.0f);
  }
  if (index < menu.optionCount) {
    const std::string_view name = block.OptionName(index);
    const int length = static_cast<int>(name.size());
    DrawTextRun(pen, colBase, row, dx, kListRowDrop, name, angle, kWhite);
    // Dots from one column after the name up to column colBase + longestNameLength + 7.
    for (int i = 0; i <= menu.longestNameLength - length + 6; ++i) {
      DrawTextCell(pen, colBase + length + 1 + i, row, dx, kListRowDrop, '.', angle, kWhite);
    }
    DrawTextRun(pen, colBase + menu.longestNameLength + 9, row, dx, kListRowDrop, flag != 0 ? "YES" : "NO",
                angle, kWhite);
  } else {
    // "START GAME" ends in column colBase + longestNameLength, under the names' right edge.
    constexpr std::string_view kStartGame = "START GAME";
    DrawTextRun(pen, colBase + menu.longestNameLength + 1 - static_cast<int>(kStartGame.size()), row, dx,
                kListRowDrop, kStartGame, angle, kWhite);
  }
}

void Pages::DrawMenuPage(const PagePen& pen, const TextBlock& block) {
  const OptionMenu& menu = optionMenu;
  DrawCentredText(pen, kTitleRow, block.Title(), 0, 0xFF000000u | block.TitleColour());
  const int colBase = ListColumnBase(menu);
  for (int i = 0; i < menu.visibleRows; ++i) {
    const int index = menu.scrollTop + i;
    DrawOptionRow(pen, block, colBase, kFirstListRow + i, index, menu.optionFlags[index],
                  menu.cursorRow == i);
  }
  cursorPhase = (cursorPhase + kCursorPhaseStep) & core::kAngleMask;
}

void Pages::DrawCreditsPage(const PagePen& pen, const TextBlock& block, bool showPrompt) {
  DrawTextRun(pen, kCreditsColumn, kCreditsRow, 0.0f, 0.0f, block.CreditLine(0), 0, kHeadingColour);
  for (int k = 1; k <= 5; ++k) {
    DrawTextRun(pen, kCreditsColumn, kCreditsRow + k, 0.0f, kCreditLineDrop, block.CreditLine(k), 0, kWhite);
  }
  if (showPrompt) {
    ++promptBlink;
    if (promptBlink < kPromptShownCalls) {
      DrawTextRun(pen, kCreditsColumn, kPromptRow, 0.0f, 0.0f, block.CreditLine(kPromptLine), 0,
                  kPromptColour);
    }
    promptBlink &= 63;
  }
}

void Pages::Draw(const gfx::DrawContext& context, const gfx::ImageTexture& font12,
                 const TextBlock& block, int32_t& pageFade) {
  gfx::SetTextureFiltering(context.device, gfx::TextureFilter::Linear);
  gfx::SetBlendMode(context.device, gfx::BlendAdditive);
  if (optionMenu.page == 0) {
    DrawMenuPage(PagePen{context, font12, pageFade}, block);
  } else if (pageFade > 0) {
    DrawMenuPage(PagePen{context, font12, pageFade}, block);
    DrawCreditsPage(PagePen{context, font12, 255 - pageFade}, block, false);
    pageFade -= kPageFadeStep;
    if (pageFade < 0) pageFade = 0;
  } else {
    // The cross-fade has run down to 0: the credits at full strength.
    DrawCreditsPage(PagePen{context, font12, 255 - pageFade}, block, optionMenu.exitRequested == 0);
  }
}

int Pages::OptionRowAt(int x, int y) const {
  const OptionMenu& menu = optionMenu;
  if (menu.page != 0) return -1;
  // Glyphs are centred on their grid points; a list row's band is 24 pixels tall around its
  // glyphs' centres. "START GAME" ends under the names' right edge, so with short names it starts
  // left of them; YES/NO, when there are options, end two columns past colBase + longestNameLength + 9.
  const int firstTop = kFirstListRow * kGridRowHeight + static_cast<int>(kListRowDrop) - kGridRowHeight / 2;
  if (y < firstTop) return -1;
  const int row = (y - firstTop) / kGridRowHeight;
  if (row >= menu.visibleRows) return -1;
  const int colBase = ListColumnBase(menu);
  const int firstColumn = std::min(colBase, colBase + menu.longestNameLength - 9);
  const int lastColumn = colBase + menu.longestNameLength + (menu.optionCount > 0 ? 11 : 0);
  // A column's width either side of the outer glyphs' points, beyond the sway: room for a finger.
  const int reach = kGridColumnWidth + kSwayPixels;
  if (x < firstColumn * kGridColumnWidth - reach) return -1;
  if (x >= lastColumn * kGridColumnWidth + reach) return -1;
  return menu.scrollTop + row;
}

}  // namespace menu
