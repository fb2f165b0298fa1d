// option_menu.h -- the trainer option list behind the menu page: the YES/NO flags, the cursor
// in a scrolling window of up to seven rows, the keyboard with its repeat delay, and the page
// counter that leads from the menu to the credits and on to the exit.
#pragma once

#include <cstdint>

#include "menu/text_block.h"
#include "platform/window_system.h"

namespace menu {

constexpr int kMaxVisibleRows = 7;

enum NavKey { NavUp = 0, NavDown = 1, NavSelect = 2 };

// Frames a navigation key waits before it acts again while held.
constexpr int kMoveRepeatDelay = 8;
constexpr int kSelectRepeatDelay = 400;

// The list has optionCount + 1 rows: the options, then "START GAME". The highlighted row is
// scrollTop + cursorRow.
struct OptionMenu {
  // The first step of scene start: masks the count in the text block, trims the 32 names and
  // measures the longest. Starts from a fresh menu on the menu page.
  void Init(TextBlock& block);

  void MoveUp();
  void MoveDown();
  // Toggles the highlighted option, or leaves the menu on "START GAME".
  void SelectRow();
  void NextPage();
  // Applies one navigation key unless the repeat delay is still running down.
  void HandleNavKey(NavKey key);

  // Reads the keyboard once per composed frame, after every layer is drawn. The navigation
  // keys only on the menu page; then SPACE, one page per press. Once the exit has been
  // requested SPACE is not read and the result is true: the caller runs the exit-fade step in
  // its place.
  bool PollKeys(dx::WindowSystem& window);

  // The list index of the highlighted row: an option, or optionCount for "START GAME".
  int32_t HighlightedRow() const { return scrollTop + cursorRow; }

  int32_t optionCount = 0;        // 0..31, the text block's count masked at start-up
  int32_t longestNameLength = 0;  // 0..32, over all 32 names, shown or not
  uint8_t optionFlags[32] = {};   // 0 = NO, 1 = YES
  int32_t cursorRow = 0;          // 0..visibleRows - 1
  int32_t scrollTop = 0;          // list index of the window's first row
  int32_t visibleRows = 0;        // min(optionCount + 1, 7)
  int32_t repeatDelay = 0;        // frames before a navigation key acts again
  int32_t page = 0;               // 0 menu, 1 credits, 2 leaving
  int32_t exitRequested = 0;      // set when page reaches 2: starts the exit fade
  int32_t spaceLatch = 0;         // bit 0 set while a taken SPACE press is still held
};

}  // namespace menu
