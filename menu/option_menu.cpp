// option_menu.cpp -- the option list model, its keyboard handling and the page flow.
#include "menu/option_menu.h"

#include "platform/dx_types.h"

namespace menu {

namespace {

// Moves a cursor through a scrolling list and paces held keys. PollKeys reads the keyboard,
// HandleNavKey applies the delay, then a move or select step changes the list; the last row and
// SPACE both advance through NextPage. Init must run first, because it sets the row counts that
// bound the moves.
bool KeyDown(dx::WindowSystem& window, int virtualKey) {
  return (window.GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

}  // namespace

void OptionMenu::Init(TextBlock& block) {
  *this = OptionMenu{};
  // The mask keeps the count in 0..31 (33 becomes 1), so the extra last row, at index 31 at most,
  // still fits the 32 flags.
  optionCount = block.OptionCount() & (kOptionNameSlots - 1);
  block.StoreOptionCount(optionCount);
  for (int k = 0; k < kOptionNameSlots; ++k) {
    const int length = block.TrimOptionName(k);
    if (length > longestNameLength) longestNameLength = length;
  }
  visibleRows = optionCount + 1 < kMaxVisibleRows ? optionCount + 1 : kMaxVisibleRows;
}

void OptionMenu::MoveUp() {
  if (cursorRow > 0) {
    --cursorRow;
  } else if (scrollTop > 0) {
    --scrollTop;
  }
}

void OptionMenu::MoveDown() {
  if (cursorRow < visibleRows - 1) {
    ++cursorRow;
  } else if (scrollTop + visibleRows < optionCount + 1) {
    ++scrollTop;
  }
}

void OptionMenu::SelectRow() {
  const int row = HighlightedRow();
  if (row == optionCount) {
    NextPage();
  } else {
    optionFlags[row] ^= 1;
  }
}

void OptionMenu::NextPage() {
  ++page;
  if (page >= 2) exitRequested = 1;
}

void OptionMenu::HandleNavKey(NavKey key) {
  if (repeatDelay != 0) {
    // Counts polls, not time: after a move sets 8, eight polls only count down and the ninth acts.
    --repeatDelay;
    return;
  }
  switch (key) {
    case NavUp:
      MoveUp();
      repeatDelay = kMoveRepeatDelay;
      break;
    case NavDown:
      MoveDown();
      repeatDelay = kMoveRepeatDelay;
      break;
    case NavSelect:
      SelectRow();
      repeatDelay = kSelectRepeatDelay;
      break;
    default:
      break;
  }
}

bool OptionMenu::PollKeys(dx::WindowSystem& window) {
  if (page == 0) {
    if (KeyDown(window, dx::VK_UP)) {
      HandleNavKey(NavUp);
    } else if (KeyDown(window, dx::VK_DOWN)) {
      HandleNavKey(NavDown);
    } else if (KeyDown(window, dx::VK_RETURN)) {
      HandleNavKey(NavSelect);
    } else {
      // With no navigation key held the wait is dropped, so a fresh tap acts at once.
      repeatDelay = 0;
    }
  }
  if (exitRequested) return true;
  const bool spaceDown = KeyDown(window, dx::VK_SPACE);
  if (spaceDown && (spaceLatch & 1) == 0) {
    spaceLatch = 1;
    NextPage();
  } else if (!spaceDown && (spaceLatch & 1) != 0) {
    // The value 2 clears bit 0, which lets the next press count.
    spaceLatch = 2;
  }
  return false;
}

}  // namespace menu
