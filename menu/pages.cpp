// pages.cpp -- the menu and credits pages and their cross-fade.
#include "menu/pages.h"

#include "app/intro_app.h"
#include "core/sine_tables.h"
#include "gfx/glyphs.h"
#include "gfx/render_presets.h"
#include "menu/option_menu.h"
#include "menu/text_block.h"
#include "scene/scene_layout.h"

int32_t fadeSelector = 0;
int32_t cursorPhase = 0;
int32_t promptBlink = 0;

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

constexpr int kCursorPhaseStep = 72;
constexpr int kPageFadeStep = 4;
constexpr int kPromptShownCalls = 40;  // shown while the incremented counter is below this

}  // namespace

int PageAlpha() { return fadeSelector == 0 ? sceneLayout.pageFade : 255 - sceneLayout.pageFade; }

void DrawTextCell(int col, int row, float dx, float dy, char ch, int angle, uint32_t rgb) {
  const int x = static_cast<int>(static_cast<float>(col * kGridColumnWidth) + dx);
  const int y = static_cast<int>(static_cast<float>(row * kGridRowHeight) + dy);
  DrawGlyph12(introApp.font12Texture, x, y, ch, angle, static_cast<int>(rgb & 0xFFFFFFu), PageAlpha());
}

void DrawTextRun(int col, int row, float dx, float dy, std::string_view text, int angle, uint32_t rgb) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    DrawTextCell(col + static_cast<int>(i), row, dx, dy, text[i], angle, rgb);
  }
}

void DrawCentredText(int row, std::string_view text, int angle, uint32_t rgb) {
  // An arithmetic shift: a text wider than the grid starts left of column 0.
  const int col = (kGridColumns - static_cast<int>(text.size())) >> 1;
  DrawTextRun(col, row, 0.0f, 0.0f, text, angle, rgb);
}

void DrawOptionRow(int colBase, int row, int index, int flag, bool isCursor) {
  const OptionMenu& menu = optionMenu;
  float dx = 0.0f;
  int angle = 0;
  if (isCursor) {
    const float s = SineTable[cursorPhase & kAngleMask];
    dx = s * 16.0f;
    angle = static_cast<int>(s * 200.0f);
  }
  if (index < menu.optionCount) {
    const std::string_view name = OptionName(index);
    const int length = static_cast<int>(name.size());
    DrawTextRun(colBase, row, dx, kListRowDrop, name, angle, kWhite);
    // Dots from one column after the name up to column colBase + longestNameLength + 7.
    for (int i = 0; i <= menu.longestNameLength - length + 6; ++i) {
      DrawTextCell(colBase + length + 1 + i, row, dx, kListRowDrop, '.', angle, kWhite);
    }
    DrawTextRun(colBase + menu.longestNameLength + 9, row, dx, kListRowDrop, flag != 0 ? "YES" : "NO", angle,
                kWhite);
  } else {
    // "START GAME" ends in column colBase + longestNameLength, under the names' right edge.
    constexpr std::string_view kStartGame = "START GAME";
    DrawTextRun(colBase + menu.longestNameLength + 1 - static_cast<int>(kStartGame.size()), row, dx,
                kListRowDrop, kStartGame, angle, kWhite);
  }
}

void DrawMenuPage() {
  const OptionMenu& menu = optionMenu;
  DrawCentredText(kTitleRow, Title(), 0, 0xFF000000u | TitleColour());
  // Centres a full row of longestNameLength + 12 columns on the grid.
  const int colBase = (68 - menu.longestNameLength) >> 1;
  for (int i = 0; i < menu.visibleRows; ++i) {
    const int index = menu.scrollTop + i;
    DrawOptionRow(colBase, kFirstListRow + i, index, menu.optionFlags[index], menu.cursorRow == i);
  }
  cursorPhase = (cursorPhase + kCursorPhaseStep) & kAngleMask;
}

void DrawCreditsPage(bool showPrompt) {
  DrawTextRun(kCreditsColumn, kCreditsRow, 0.0f, 0.0f, CreditLine(0), 0, kHeadingColour);
  for (int k = 1; k <= 5; ++k) {
    DrawTextRun(kCreditsColumn, kCreditsRow + k, 0.0f, kCreditLineDrop, CreditLine(k), 0, kWhite);
  }
  if (showPrompt) {
    ++promptBlink;
    if (promptBlink < kPromptShownCalls) {
      DrawTextRun(kCreditsColumn, kPromptRow, 0.0f, 0.0f, CreditLine(kPromptLine), 0, kPromptColour);
    }
    promptBlink &= 63;
  }
}

void DrawPages() {
  SetTextureFiltering(true);
  SetBlendMode(BlendAdditive);
  int32_t& pageFade = sceneLayout.pageFade;
  if (optionMenu.page == 0) {
    DrawMenuPage();
  } else if (pageFade > 0) {
    fadeSelector = 0;
    DrawMenuPage();
    fadeSelector = 1;
    DrawCreditsPage(false);
    pageFade -= kPageFadeStep;
    if (pageFade < 0) pageFade = 0;
  } else {
    DrawCreditsPage(optionMenu.exitRequested == 0);
  }
}
