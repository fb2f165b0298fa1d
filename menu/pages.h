// pages.h -- the two text pages over the scene: the menu (title and option rows, the
// highlighted row swaying) and the credits (heading, five lines, a blinking prompt), with the
// 64-frame cross-fade between them. All text is 12-px glyphs on an 8 x 24 grid, added on.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int kGridColumns = 80;
constexpr int kGridColumnWidth = 8;
constexpr int kGridRowHeight = 24;

// 0 while the menu page is drawn at pageFade; 1 from the first cross-fade frame on, when the
// credits are drawn at 255 - pageFade.
extern int32_t fadeSelector;
// Phase of the highlighted row's sway, 0..4095; advances while the menu is drawn.
extern int32_t cursorPhase;
// The prompt's blink counter, 0..63: shown on 39 calls of every 64.
extern int32_t promptBlink;

// The alpha of every page glyph: pageFade, or 255 - pageFade once the credits fade in.
int PageAlpha();

// One glyph centred on grid point (col * 8 + dx, row * 24 + dy), truncated toward zero.
// The alpha byte of rgb is not used.
void DrawTextCell(int col, int row, float dx, float dy, char ch, int angle, uint32_t rgb);
// One cell per character; spaces and characters missing from the font take their cell.
void DrawTextRun(int col, int row, float dx, float dy, std::string_view text, int angle, uint32_t rgb);
// Centred on the 80-column grid: starts at column (80 - length) >> 1.
void DrawCentredText(int row, std::string_view text, int angle, uint32_t rgb);
// One list row: name, dotted leader and YES/NO, or "START GAME" on the row after the options.
void DrawOptionRow(int colBase, int row, int index, int flag, bool isCursor);
void DrawMenuPage();
void DrawCreditsPage(bool showPrompt);
// The per-frame step of the scene composition: additive, linear-filtered text.
void DrawPages();
