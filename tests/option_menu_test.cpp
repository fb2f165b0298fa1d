// option_menu_test.cpp -- the option list model and its keyboard: list moves with scrolling,
// repeat delays, key priority, the SPACE latch and the page flow, driven by scripted keys.
#include "menu/option_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "menu/text_block.h"
#include "platform/headless/headless_window.h"

namespace {

using headless::KeyHold;

// A menu over its own copy of the stored text block.
class OptionMenuTest : public ::testing::Test {
 protected:
  // Start-up on the block as stored, rewritten first by `edit`. Start-up runs once per block:
  // a second trim would see the NULs of the first as part of the names.
  template <typename Edit>
  void Start(int32_t storedCount, Edit edit) {
    std::memcpy(bytes, menu::ProgramTextBlock(), menu::kTextBlockSize);
    edit(bytes);
    block.StoreOptionCount(storedCount);
    menu.Init(block);
  }
  void Start(int32_t storedCount) {
    Start(storedCount, [](unsigned char*) {});
  }

  int Highlighted() const { return menu.scrollTop + menu.cursorRow; }

  // Runs `frames` composed frames of PollKeys with the keys held as scripted; returns the
  // frames on which the highlight, a flag or the page changed.
  std::vector<int> RunKeys(const std::vector<KeyHold>& keys, int frames) {
    headless::HeadlessWindowSystem window(0, keys);
    std::vector<int> actions;
    for (int frame = 1; frame <= frames; ++frame) {
      dx::Message message;
      EXPECT_FALSE(window.PeekMessage(&message));  // begins pass `frame`
      const menu::OptionMenu before = menu;
      menu.PollKeys(window);
      if (before.cursorRow != menu.cursorRow || before.scrollTop != menu.scrollTop ||
          std::memcmp(before.optionFlags, menu.optionFlags, 32) != 0 || before.page != menu.page) {
        actions.push_back(frame);
      }
    }
    return actions;
  }

  unsigned char bytes[menu::kTextBlockSize] = {};
  menu::TextBlock block{bytes};
  menu::OptionMenu menu;
};

TEST_F(OptionMenuTest, InitMasksTheCountAndSizesTheWindow) {
  struct Case {
    int32_t stored;
    int count;
    int visibleRows;
  };
  const Case kCases[] = {{0, 0, 1},   {5, 5, 6},  {6, 6, 7},  {10, 10, 7},
                         {31, 31, 7}, {32, 0, 1}, {37, 5, 6}, {-1, 31, 7}};
  for (const Case& c : kCases) {
    Start(c.stored);
    EXPECT_EQ(menu.optionCount, c.count) << "stored " << c.stored;
    EXPECT_EQ(block.OptionCount(), c.count) << "stored " << c.stored << " is written back masked";
    EXPECT_EQ(menu.visibleRows, c.visibleRows) << "stored " << c.stored;
    EXPECT_EQ(menu.longestNameLength, 19);
    EXPECT_EQ(menu.page, 0);
  }
}

TEST_F(OptionMenuTest, HiddenNamesStillWidenTheLayout) {
  Start(5, [](unsigned char* b) { std::memset(b + menu::kOptionNamesOffset + 32 * 30, 'W', 25); });
  EXPECT_EQ(menu.longestNameLength, 25);
  EXPECT_EQ(block.OptionName(0), "UNLIMITED AMMO");
}

TEST_F(OptionMenuTest, InitStartsAFreshMenu) {
  Start(10);
  menu.optionFlags[3] = 1;
  menu.cursorRow = 4;
  menu.page = 2;
  menu.exitRequested = 1;
  menu.spaceLatch = 1;
  menu.repeatDelay = 7;
  Start(10);
  EXPECT_EQ(menu.optionFlags[3], 0);
  EXPECT_EQ(menu.cursorRow, 0);
  EXPECT_EQ(menu.page, 0);
  EXPECT_EQ(menu.exitRequested, 0);
  EXPECT_EQ(menu.spaceLatch, 0);
  EXPECT_EQ(menu.repeatDelay, 0);
}

// Moves: 'D' MoveDown, 'U' MoveUp; the window scrolls only once the cursor sits on its edge.
TEST_F(OptionMenuTest, MovesScrollTheWindowAtItsEdges) {
  struct Case {
    int count;
    std::string moves;
    int cursorRow;
    int scrollTop;
  };
  const Case kCases[] = {
      {5, "DDDDD", 5, 0},                                       // "START GAME"
      {5, "DDDDDD", 5, 0},                                      // no wrap, no scrolling
      {5, "U", 0, 0},                                           // nothing above the top
      {10, "DDDDDD", 6, 0},                                     // cursor reaches the last line
      {10, "DDDDDDDDDD", 6, 4},                                 // then the window follows
      {10, "DDDDDDDDDDDD", 6, 4},                               // "START GAME" on the last line
      {10, "DDDDDDDDDDUUUUUU", 0, 4},                           // up moves the cursor first
      {10, "DDDDDDDDDDUUUUUUU", 0, 3},                          // and only then the window
      {0, "DDU", 0, 0},                                         // one row only
      {31, std::string(31, 'D'), 6, 25},                        // 32 rows
      {31, std::string(40, 'D') + std::string(40, 'U'), 0, 0},  // and all the way back
  };
  for (const Case& c : kCases) {
    Start(c.count);
    for (char move : c.moves) move == 'D' ? menu.MoveDown() : menu.MoveUp();
    EXPECT_EQ(menu.cursorRow, c.cursorRow) << c.count << " options, " << c.moves;
    EXPECT_EQ(menu.scrollTop, c.scrollTop) << c.count << " options, " << c.moves;
    EXPECT_LE(Highlighted(), menu.optionCount);
  }
}

TEST_F(OptionMenuTest, SelectTogglesAnOptionOrLeavesTheMenu) {
  Start(5);
  menu.MoveDown();
  menu.SelectRow();
  EXPECT_EQ(menu.optionFlags[1], 1);
  menu.SelectRow();
  EXPECT_EQ(menu.optionFlags[1], 0);
  for (int i = 0; i < 4; ++i) menu.MoveDown();
  menu.SelectRow();  // "START GAME"
  EXPECT_EQ(menu.page, 1);
  EXPECT_EQ(menu.exitRequested, 0);
  for (int k = 0; k < 32; ++k) EXPECT_EQ(menu.optionFlags[k], 0) << k;
  menu.NextPage();
  EXPECT_EQ(menu.page, 2);
  EXPECT_EQ(menu.exitRequested, 1);
}

// Key scripts over composed frames (frame n is pass n of the scripted keyboard).
TEST_F(OptionMenuTest, KeyScripts) {
  struct Case {
    const char* what;
    int count;
    std::vector<KeyHold> keys;
    int frames;
    std::vector<int> actionFrames;
    int highlighted;
    uint32_t flagBits;  // bit k = optionFlags[k]
    int page;
  };
  const int kUp = dx::VK_UP, kDown = dx::VK_DOWN, kReturn = dx::VK_RETURN, kSpace = dx::VK_SPACE;
  const Case kCases[] = {
      {"held DOWN acts every 9th frame", 31, {{kDown, 1, 30}}, 40, {1, 10, 19, 28}, 4, 0, 0},
      {"held RETURN toggles again after 400 frames of waiting",
       5,
       {{kReturn, 1, 402}},
       410,
       {1, 402},
       0,
       0,
       0},
      {"held RETURN does not flicker", 5, {{kReturn, 1, 401}}, 410, {1}, 0, 1, 0},
      {"RETURN, release, RETURN toggles back", 5, {{kReturn, 1, 1}, {kReturn, 3, 3}}, 5, {1, 3}, 0, 0, 0},
      {"a frame with no key clears the delay", 31, {{kDown, 1, 1}, {kDown, 3, 3}}, 5, {1, 3}, 2, 0, 0},
      {"changing keys without a gap keeps the delay",
       31,
       {{kDown, 1, 3}, {kUp, 4, 12}},
       12,
       {1, 10},
       0,
       0,
       0},
      {"changing keys after a gap acts at once", 31, {{kDown, 1, 3}, {kUp, 5, 5}}, 6, {1, 5}, 0, 0, 0},
      {"UP wins over DOWN and RETURN",
       31,
       {{kDown, 1, 1}, {kUp, 3, 3}, {kDown, 3, 3}, {kReturn, 3, 3}},
       4,
       {1, 3},
       0,
       0,
       0},
      {"DOWN wins over RETURN", 31, {{kDown, 1, 1}, {kReturn, 1, 1}}, 2, {1}, 1, 0, 0},
      {"a held UP at the top still runs the delay", 5, {{kUp, 1, 5}, {kDown, 6, 10}}, 10, {10}, 1, 0, 0},
      {"RETURN on START GAME with no options", 0, {{kReturn, 1, 1}}, 3, {1}, 0, 0, 1},
      {"down to START GAME and RETURN",
       5,
       {{kDown, 1, 1}, {kDown, 3, 3}, {kDown, 5, 5}, {kDown, 7, 7}, {kDown, 9, 9}, {kReturn, 11, 11}},
       12,
       {1, 3, 5, 7, 9, 11},
       5,
       0,
       1},
      {"held SPACE leads to the credits and no further", 5, {{kSpace, 1, 300}}, 300, {1}, 0, 0, 1},
      {"released and pressed again, SPACE starts the exit",
       5,
       {{kSpace, 1, 30}, {kSpace, 32, 32}},
       40,
       {1, 32},
       0,
       0,
       2},
      {"SPACE without a gap is one press", 5, {{kSpace, 1, 30}, {kSpace, 31, 31}}, 40, {1}, 0, 0, 1},
      {"SPACE acts whatever row is highlighted", 5, {{kDown, 1, 1}, {kSpace, 3, 3}}, 4, {1, 3}, 1, 0, 1},
      {"no navigation on the credits page",
       31,
       {{kSpace, 1, 1}, {kDown, 3, 30}, {kReturn, 31, 31}},
       40,
       {1},
       0,
       0,
       1},
      {"further SPACE presses after the exit change nothing",
       5,
       {{kSpace, 1, 1}, {kSpace, 3, 3}, {kSpace, 5, 5}, {kSpace, 7, 7}},
       8,
       {1, 3},
       0,
       0,
       2},
      {"scrolling with 10 options, held DOWN",
       10,
       {{kDown, 1, 100}},
       100,
       {1, 10, 19, 28, 37, 46, 55, 64, 73, 82},
       10,
       0,
       0},
  };
  for (const Case& c : kCases) {
    Start(c.count);
    const std::vector<int> actions = RunKeys(c.keys, c.frames);
    EXPECT_EQ(actions, c.actionFrames) << c.what;
    EXPECT_EQ(Highlighted(), c.highlighted) << c.what;
    uint32_t flagBits = 0;
    for (int k = 0; k < 32; ++k) flagBits |= static_cast<uint32_t>(menu.optionFlags[k] != 0) << k;
    EXPECT_EQ(flagBits, c.flagBits) << c.what;
    EXPECT_EQ(menu.page, c.page) << c.what;
    EXPECT_EQ(menu.exitRequested, c.page == 2 ? 1 : 0) << c.what;
  }
}

TEST_F(OptionMenuTest, NavigationDelayIsKeptOnTheCreditsPage) {
  Start(5);
  RunKeys({{dx::VK_DOWN, 1, 1}, {dx::VK_SPACE, 1, 1}}, 1);
  EXPECT_EQ(menu.page, 1);
  EXPECT_EQ(menu.repeatDelay, 8);
  RunKeys({}, 20);
  EXPECT_EQ(menu.repeatDelay, 8);
}

TEST_F(OptionMenuTest, SpaceIsNotReadOnceTheExitIsRequested) {
  Start(5);
  RunKeys({{dx::VK_SPACE, 1, 1}, {dx::VK_SPACE, 3, 3}}, 3);
  ASSERT_EQ(menu.exitRequested, 1);
  const int latch = menu.spaceLatch;  // taken at frame 3, still held
  headless::HeadlessWindowSystem window(0, {});
  dx::Message message;
  window.PeekMessage(&message);
  EXPECT_TRUE(menu.PollKeys(window)) << "the exit-fade step runs in SPACE's place";
  EXPECT_EQ(menu.spaceLatch, latch) << "SPACE released but not read";
}

}  // namespace
