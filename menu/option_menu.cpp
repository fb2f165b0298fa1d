// option_menu.cpp -- the option list model, its keyboard handling and the page flow.
#include "menu/option_menu.h"

#include "menu/text_block.h"
#include "platform/dx_types.h"
#include "platform/platform.h"

OptionMenu optionMenu = {};

namespace {

bool KeyDown(int virtualKey) { return (dx::Platform().window->GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

void InitOptionMenu() {
  OptionMenu& menu = optionMenu;
  menu = OptionMenu{};
  menu.optionCount = OptionCount() & 31;
  StoreOptionCount(menu.optionCount);
  menu.longestNameLength = 0;
  for (int k = 0; k < kOptionNameSlots; ++k) {
    menu.optionFlags[k] = 0;
    const int length = TrimOptionName(k);
    if (length > menu.longestNameLength) menu.longestNameLength = length;
  }
  menu.visibleRows = menu.optionCount + 1 < kMaxVisibleRows ? menu.optionCount + 1 : kMaxVisibleRows;
}

void MoveUp() {
  OptionMenu& menu = optionMenu;
  if (menu.cursorRow > 0) {
    --menu.cursorRow;
  } else if (menu.scrollTop > 0) {
    --menu.scrollTop;
  }
}

void MoveDown() {
  OptionMenu& menu = optionMenu;
  if (menu.cursorRow < menu.visibleRows - 1) {
    ++menu.cursorRow;
  } else if (menu.scrollTop + menu.visibleRows < menu.optionCount + 1) {
    ++menu.scrollTop;
  }
}

void SelectRow() {
  OptionMenu& menu = optionMenu;
  const int row = menu.scrollTop + menu.cursorRow;
  if (row == menu.optionCount) {
    NextPage();
  } else {
    menu.optionFlags[row] ^= 1;
  }
}

void NextPage() {
  OptionMenu& menu = optionMenu;
  ++menu.page;
  if (menu.page >= 2) menu.exitRequested = 1;
}

void HandleNavKey(int kind) {
  OptionMenu& menu = optionMenu;
  if (menu.repeatDelay != 0) {
    --menu.repeatDelay;
    return;
  }
  switch (kind) {
    case NavUp:
      MoveUp();
      menu.repeatDelay = kMoveRepeatDelay;
      break;
    case NavDown:
      MoveDown();
      menu.repeatDelay = kMoveRepeatDelay;
      break;
    case NavSelect:
      SelectRow();
      menu.repeatDelay = kSelectRepeatDelay;
      break;
    default:
      break;
  }
}

bool PollMenuKeys() {
  OptionMenu& menu = optionMenu;
  if (menu.page == 0) {
    if (KeyDown(dx::VK_UP)) {
      HandleNavKey(NavUp);
    } else if (KeyDown(dx::VK_DOWN)) {
      HandleNavKey(NavDown);
    } else if (KeyDown(dx::VK_RETURN)) {
      HandleNavKey(NavSelect);
    } else {
      menu.repeatDelay = 0;
    }
  }
  if (menu.exitRequested) return true;
  const bool spaceDown = KeyDown(dx::VK_SPACE);
  if (spaceDown && (menu.spaceLatch & 1) == 0) {
    menu.spaceLatch = 1;
    NextPage();
  } else if (!spaceDown && (menu.spaceLatch & 1) != 0) {
    menu.spaceLatch = 2;
  }
  return false;
}
