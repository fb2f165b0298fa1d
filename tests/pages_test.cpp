// pages_test.cpp -- what the menu draws, read back from the device calls: the glyph lookup,
// the menu and credits pages on their grid, the cross-fade and the prompt's blink, and the
// exit fade's overlay and quit request.
#include "menu/pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/sine_tables.h"
#include "gfx/draw_context.h"
#include "gfx/glyphs.h"
#include "gfx/sprite.h"
#include "menu/option_menu.h"
#include "menu/text_block.h"
#include "platform/headless/headless_window.h"
#include "scene/exit_fade.h"
#include "scene/scene_layout.h"
#include "testing/recording_device.h"

namespace {

using testsupport::RecordedTexture;
using testsupport::RecordingDevice;

// One 12-px glyph as drawn, read back from an unturned quad (8 x 24, pivot at its centre).
struct Glyph {
  char ch;
  int x, y;  // the point DrawGlyph12 was given
  uint32_t rgb;
  int alpha;
};

// Fresh pages over their own copy of the stored text block, drawn on the recording device.
class DrawnMenuTest : public ::testing::Test {
 protected:
  DrawnMenuTest() {
    font12Picture.texture = &font12;
    font12Picture.width = 512;
    font12Picture.height = 12;
    StartMenu(5);
  }

  // A fresh menu and fresh pages, as at start-up, on the stored block rewritten by `edit`.
  template <typename Edit>
  void StartMenu(int32_t count, Edit edit) {
    std::memcpy(bytes, menu::ProgramTextBlock(), menu::kTextBlockSize);
    edit(bytes);
    block.StoreOptionCount(count);
    pages = menu::Pages{};
    pages.optionMenu.Init(block);
    pageFade = scene::kSceneLayout.pageFade;
    exitFade = scene::ExitFade{};
  }
  void StartMenu(int32_t count) {
    StartMenu(count, [](unsigned char*) {});
  }

  // Page text at full strength, or at `alpha`.
  menu::PagePen Pen(int alpha = 255) const { return menu::PagePen{context, font12Picture, alpha}; }

  // The glyph quads recorded so far; each must be an unturned 12-px glyph with its font bound.
  std::vector<Glyph> Glyphs() const {
    std::vector<Glyph> glyphs;
    for (const RecordingDevice::Quad& quad : device.quads) {
      EXPECT_EQ(quad.texture, &font12);
      const core::SpriteVertex& v = quad.sprite[0];
      const int cell = static_cast<int>(v.u * 512.0f) / 9;
      glyphs.push_back(Glyph{gfx::Font12Charset[cell], static_cast<int>(v.x + 4.5f),
                             static_cast<int>(v.y + 12.5f), v.diffuse & 0xFFFFFFu,
                             static_cast<int>(v.diffuse >> 24)});
      EXPECT_EQ(v.x + 4.5f, static_cast<float>(glyphs.back().x)) << "an unturned glyph on a whole pixel";
      EXPECT_EQ(quad.sprite[3].x - v.x, 8.0f);
    }
    return glyphs;
  }

  // The glyphs laid back onto the 80-column grid, one 80-character line per screen y.
  static std::map<int, std::string> GridLines(const std::vector<Glyph>& glyphs) {
    std::map<int, std::string> lines;
    for (const Glyph& g : glyphs) {
      EXPECT_EQ(g.x % 8, 0) << "glyph '" << g.ch << "' off the grid at x " << g.x;
      std::string& line = lines.try_emplace(g.y, std::string(80, ' ')).first->second;
      if (g.x >= 0 && g.x / 8 < 80) line[g.x / 8] = g.ch;
    }
    return lines;
  }

  // An 80-column line with `text` from column `col`.
  static std::string At(int col, const std::string& text) {
    std::string line(80, ' ');
    line.replace(col, text.size(), text);
    return line;
  }

  // Runs n composed frames of the pages and the keyboard with the keys as scripted, as the
  // scene composition does: the exit-fade step in SPACE's place once the exit is requested.
  void RunFrames(headless::HeadlessWindowSystem& window, int n) {
    for (int i = 0; i < n; ++i) {
      dx::Message message;
      window.PeekMessage(&message);
      pages.Draw(context, font12Picture, block, pageFade);
      if (pages.optionMenu.PollKeys(window)) exitFade.Step(device, window);
    }
  }

  RecordingDevice device;
  const core::SineTables tables;
  const gfx::DrawContext context{device, tables};
  RecordedTexture font12{512, 12, 512, nullptr};
  RecordedTexture font16{640, 16, 640, nullptr};
  gfx::ImageTexture font12Picture;
  unsigned char bytes[menu::kTextBlockSize] = {};
  menu::TextBlock block{bytes};
  menu::Pages pages;
  int32_t pageFade = 255;
  scene::ExitFade exitFade;
};

// >>glyphs

TEST(GlyphCells, LookupPerFont) {
  struct Case {
    const char* charset;
    char c;
    int cell;
  };
  const Case kCases[] = {
      {gfx::Font16Charset, 'A', 1},
      {gfx::Font16Charset, '0', 27},
      {gfx::Font16Charset, '9', 36},
      {gfx::Font16Charset, '-', 37},
      {gfx::Font16Charset, 'a', -1},
      {gfx::Font16Charset, '!', -1},
      {gfx::Font16Charset, '.', -1},
      {gfx::Font12Charset, 'A', 1},
      {gfx::Font12Charset, 'Z', 26},
      {gfx::Font12Charset, '1', 27},
      {gfx::Font12Charset, '0', 36},
      {gfx::Font12Charset, '/', 37},
      {gfx::Font12Charset, '@', 40},
      {gfx::Font12Charset, ')', 44},
      {gfx::Font12Charset, '-', 45},
      {gfx::Font12Charset, '"', 46},
      {gfx::Font12Charset, '>', 49},
      {gfx::Font12Charset, '<', 50},
      {gfx::Font12Charset, '+', 51},
      {gfx::Font12Charset, 'x', -1},
      {gfx::Font8Charset, '0', 27},
      {gfx::Font8Charset, '>', 37},
      {gfx::Font8Charset, '\\', 41},
      {gfx::Font8Charset, '@', 49},
      {gfx::Font8Charset, '+', 48},
      {gfx::Font8Charset, '?', -1},
      {gfx::Font8Charset, ' ', -1},
      {gfx::Font12Charset, '\0', -1},
      {gfx::Font12Charset, static_cast<char>(0xC1), -1},
      {gfx::Font16Charset, static_cast<char>(0x80), -1},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(gfx::FindGlyphCell(c.charset, c.c), c.cell)
        << "'" << c.c << "' in \"" << c.charset << "\"";
  }
}

TEST_F(DrawnMenuTest, GlyphsSampleTheirCells) {
  gfx::ImageTexture font16Picture;
  font16Picture.texture = &font16;
  font16Picture.width = 640;
  font16Picture.height = 16;
  struct Case {
    bool big;  // the 16-px font
    char c;
    float leftTexel, rightTexel;
  };
  const Case kCases[] = {{true, 'A', 16.0f, 30.75f},    {true, '0', 432.0f, 446.75f},
                         {true, '-', 592.0f, 606.75f},  {false, 'A', 9.0f, 16.75f},
                         {false, '1', 243.0f, 250.75f}, {false, '0', 324.0f, 331.75f},
                         {false, '+', 459.0f, 466.75f}};
  for (const Case& c : kCases) {
    device.Reset();
    if (c.big) {
      gfx::DrawGlyph16(context, font16Picture, 100, 50, c.c, 0, 200);
    } else {
      gfx::DrawGlyph12(context, font12Picture, 100, 50, c.c, 0, 0x123456, 200);
    }
    ASSERT_EQ(device.quads.size(), 1u) << c.c;
    const RecordingDevice::Quad& quad = device.quads[0];
    const float width = c.big ? 640.0f : 512.0f;
    EXPECT_EQ(quad.texture, c.big ? static_cast<dx::RenderTexture*>(&font16) : &font12);
    EXPECT_EQ(quad.sprite[0].u * width, c.leftTexel) << c.c;
    EXPECT_EQ(quad.sprite[1].u * width, c.rightTexel) << c.c;
    EXPECT_EQ(quad.sprite[0].diffuse, c.big ? 0xC8FFFFFFu : 0xC8123456u) << c.c;
    // An 8 x 24 quad centred on (100, 50), less the half-pixel shift.
    EXPECT_EQ(quad.sprite[0].x, 95.5f);
    EXPECT_EQ(quad.sprite[0].y, 37.5f);
    EXPECT_EQ(quad.sprite[3].x, 103.5f);
    EXPECT_EQ(quad.sprite[3].y, 61.5f);
    EXPECT_EQ(device.calls.front(), "SetTexture 0 texture");
  }
}

TEST_F(DrawnMenuTest, BlanksMakeNoDeviceCallAndTheNextGlyphBindsAgain) {
  for (char c : {' ', '\0', 'q', '~'}) {
    gfx::DrawGlyph12(context, font12Picture, 10, 10, c, 0, 0xFFFFFF, 255);
    gfx::DrawGlyph16(context, font12Picture, 10, 10, c, 0, 255);
  }
  EXPECT_TRUE(device.calls.empty());
  gfx::DrawGlyph12(context, font12Picture, 10, 10, 'B', 0, 0xFFFFFF, 255);
  gfx::DrawGlyph12(context, font12Picture, 18, 10, 'C', 0, 0xFFFFFF, 255);
  const std::vector<std::string> expected = {"SetTexture 0 texture",   "SetVertexShader 322",
                                             "DrawPrimitiveUP 5 2 24", "SetTexture 0 texture",
                                             "SetVertexShader 322",    "DrawPrimitiveUP 5 2 24"};
  EXPECT_EQ(device.calls, expected);
}

// >>grid

TEST_F(DrawnMenuTest, CellsTruncateTowardZero) {
  struct Case {
    int col, row;
    float dx, dy;
    int x, y;
  };
  const Case kCases[] = {{0, 0, -0.5f, -0.5f, 0, 0},    {1, 1, -0.5f, 0.75f, 7, 24},
                         {10, 8, 15.9f, 4.0f, 95, 196}, {10, 8, -15.9f, 4.0f, 64, 196},
                         {-1, 0, 0.0f, 0.0f, -8, 0},    {-1, 0, 0.5f, 0.0f, -7, 0}};
  for (const Case& c : kCases) {
    device.Reset();
    menu::DrawTextCell(Pen(), c.col, c.row, c.dx, c.dy, 'H', 0, 0xFFFFFFFF);
    const std::vector<Glyph> glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].x, c.x) << c.col << " + " << c.dx;
    EXPECT_EQ(glyphs[0].y, c.y) << c.row << " + " << c.dy;
  }
}

TEST_F(DrawnMenuTest, CentredTextStartsAtHalfTheSpareColumns) {
  struct Case {
    int length;
    int firstX;
  };
  const Case kCases[] = {{31, 192}, {40, 160}, {1, 312}, {80, 0}, {81, -8}, {200, -480}};
  for (const Case& c : kCases) {
    device.Reset();
    menu::DrawCentredText(Pen(), 6, std::string(c.length, 'M'), 0, 0xFFFFFFFF);
    const std::vector<Glyph> glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), static_cast<std::size_t>(c.length));
    EXPECT_EQ(glyphs.front().x, c.firstX) << c.length;
    EXPECT_EQ(glyphs.back().x, c.firstX + 8 * (c.length - 1)) << c.length;
  }
}

// >>menu page

// The menu page as laid out on the grid for different blocks and menu states.
TEST_F(DrawnMenuTest, MenuPageLayouts) {
  struct Case {
    const char* name;
    int count;
    void (*edit)(unsigned char* bytes);
    std::vector<int> flagged;  // options set to YES
    int movesDown;
    std::map<int, std::string> lines;  // screen y -> grid line; every drawn line is listed
  };
  const std::string title = ">>  GRAVELTRAK SHOWDOWNS +5  <<";
  auto none = [](unsigned char*) {};
  std::map<int, std::string> scrolled = {{144, At(24, title)}, {340, At(34, "START GAME")}};
  for (int i = 0; i < 6; ++i) {
    scrolled[196 + 24 * i] = At(24, "OPTION" + std::to_string(25 + i) + " .................. NO");
  }
  const Case kCases[] = {
      {"the stored block",
       5,
       none,
       {},
       0,
       {{144, At(24, title)},
        {196, At(24, "UNLIMITED AMMO ............ NO")},
        {220, At(24, "NO SPRITE COLLISION ....... NO")},
        {244, At(24, "OPTION02 .................. NO")},
        {268, At(24, "OPTION03 .................. NO")},
        {292, At(24, "OPTION04 .................. NO")},
        {316, At(34, "START GAME")}}},
      {"flags show YES",
       5,
       none,
       {0, 4},
       0,
       {{144, At(24, title)},
        {196, At(24, "UNLIMITED AMMO ............ YES")},
        {220, At(24, "NO SPRITE COLLISION ....... NO")},
        {244, At(24, "OPTION02 .................. NO")},
        {268, At(24, "OPTION03 .................. NO")},
        {292, At(24, "OPTION04 .................. YES")},
        {316, At(34, "START GAME")}}},
      {"a window scrolled over 31 options", 31, none, {}, 31, scrolled},
      // Longest 32 (a hidden name): colBase 18, dots up to column 57, YES/NO from column 59.
      {"a hidden name of 32 widens the rows",
       1,
       [](unsigned char* b) {
         std::memset(b + menu::kOptionNamesOffset + 32 * 20, 'W', 32);
         std::memset(b + menu::kOptionNamesOffset, 'L', 32);
       },
       {},
       0,
       {{144, At(24, title)},
        {196, At(18, std::string(32, 'L') + " ....... NO")},
        {220, At(41, "START GAME")}}},
      // Longest 0 with no options: colBase 34, "START GAME" from column 25.
      {"no options and no names",
       0,
       [](unsigned char* b) {
         for (int k = 0; k < 32; ++k) std::memset(b + menu::kOptionNamesOffset + 32 * k, ' ', 32);
       },
       {},
       0,
       {{144, At(24, title)}, {196, At(25, "START GAME")}}},
      // A NUL-padded name keeps length 32 (colBase 18); its own letters set where its dots begin.
      {"a NUL-padded name",
       3,
       [](unsigned char* b) {
         std::memset(b + menu::kOptionNamesOffset + 32 * 2, 0, 32);
         std::memcpy(b + menu::kOptionNamesOffset + 32 * 2, "AB", 2);
       },
       {},
       0,
       {{144, At(24, title)},
        {196, At(18, "UNLIMITED AMMO " + std::string(25, '.') + " NO")},
        {220, At(18, "NO SPRITE COLLISION " + std::string(20, '.') + " NO")},
        {244, At(18, "AB " + std::string(37, '.') + " NO")},
        {268, At(41, "START GAME")}}},
  };
  for (const Case& c : kCases) {
    StartMenu(c.count, c.edit);
    for (int k : c.flagged) pages.optionMenu.optionFlags[k] = 1;
    for (int i = 0; i < c.movesDown; ++i) pages.optionMenu.MoveDown();
    device.Reset();
    pages.DrawMenuPage(Pen(), block);
    EXPECT_EQ(GridLines(Glyphs()), c.lines) << c.name;
  }
}

TEST_F(DrawnMenuTest, MenuColoursAlphaAndSway) {
  pages.DrawMenuPage(Pen(200), block);
  for (const Glyph& g : Glyphs()) {
    EXPECT_EQ(g.alpha, 200);
    EXPECT_EQ(g.rgb, g.y == 144 ? 0xF0E030u : 0xFFFFFFu) << g.ch << " at y " << g.y;
  }
  EXPECT_EQ(pages.cursorPhase, 72) << "the sway advances with every menu page drawn";
}

// The highlighted row swings sideways by up to 16 pixels and rocks with it, clockwise while
// it is right of its place; the other rows stay put.
TEST_F(DrawnMenuTest, HighlightedRowSwaysAndRocks) {
  pages.optionMenu.MoveDown();  // the second row, centred at y 220
  struct Case {
    int phase;
    int shift;    // of the row's first glyph from column 24
    int rocking;  // the sign of the top edge's slope: + clockwise
  };
  const Case kCases[] = {{0, 0, 0}, {core::kQuarterTurn, 16, 1}, {3 * core::kQuarterTurn, -16, -1}};
  for (const Case& c : kCases) {
    device.Reset();
    pages.cursorPhase = c.phase;
    pages.DrawMenuPage(Pen(), block);
    int rowGlyphs = 0;
    for (const RecordingDevice::Quad& quad : device.quads) {
      const core::SpriteVertex* v = quad.sprite;
      const float centreX = (v[0].x + v[3].x) * 0.5f;
      const float centreY = (v[0].y + v[3].y) * 0.5f;
      const float slope = v[1].y - v[0].y;
      if (centreY < 212.0f || centreY > 228.0f) {
        EXPECT_EQ(slope, 0.0f) << "another row turned, phase " << c.phase;
        continue;
      }
      // The quad's centre sits half a pixel left of the glyph's point, and turns about it.
      if (rowGlyphs++ == 0) {
        EXPECT_NEAR(centreX + 0.5f, 24 * 8 + c.shift, 1.0f) << "phase " << c.phase;
      }
      EXPECT_EQ((slope > 0.0f) - (slope < 0.0f), c.rocking) << "phase " << c.phase;
    }
    EXPECT_EQ(rowGlyphs, 26) << "name less its spaces, dots and NO";
  }
}

// A pointer finds the row the eye sees: every glyph of a list row, wherever the sway carries it,
// lies inside that row's band; the title, the space around the list and the credits page are in
// no row.
TEST_F(DrawnMenuTest, OptionRowAtFindsTheDrawnRow) {
  struct Case {
    const char* name;
    int count;
    void (*edit)(unsigned char* bytes);
    int movesDown;
  };
  const Case kCases[] = {
      {"the stored block, cursor on the third row", 5, [](unsigned char*) {}, 2},
      {"a window scrolled over 31 options", 31, [](unsigned char*) {}, 29},
      {"a hidden name of 32 widens the rows", 1,
       [](unsigned char* b) { std::memset(b + menu::kOptionNamesOffset + 32 * 20, 'W', 32); }, 1},
      {"no options and no names: START GAME left of colBase", 0,
       [](unsigned char* b) {
         for (int k = 0; k < 32; ++k) std::memset(b + menu::kOptionNamesOffset + 32 * k, ' ', 32);
       },
       0},
  };
  for (const Case& c : kCases) {
    StartMenu(c.count, c.edit);
    for (int i = 0; i < c.movesDown; ++i) pages.optionMenu.MoveDown();
    const menu::OptionMenu& list = pages.optionMenu;
    float left = 640.0f, right = 0.0f;  // the outermost glyph points of the unturned rows
    for (int phase : {0, core::kQuarterTurn, 3 * core::kQuarterTurn}) {
      device.Reset();
      pages.cursorPhase = phase;
      pages.DrawMenuPage(Pen(), block);
      for (const RecordingDevice::Quad& quad : device.quads) {
        const core::SpriteVertex* v = quad.sprite;
        // Where the glyph's point is: the quad turns about it, half a pixel right of its centre.
        const float x = (v[0].x + v[3].x) * 0.5f + 0.5f;
        const float y = (v[0].y + v[3].y) * 0.5f + 0.5f;
        const int found = pages.OptionRowAt(static_cast<int>(x), static_cast<int>(y));
        if (y < 180.0f) {
          EXPECT_EQ(found, -1) << c.name << ": the title at x " << x;
          continue;
        }
        const int row = list.scrollTop + static_cast<int>((y - 196.0f) / 24.0f + 0.5f);
        EXPECT_EQ(found, row) << c.name << ", phase " << phase << ": glyph at " << x << ", " << y;
        if (phase == 0) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    // Each row's band is its 24 pixels of the grid, across every glyph's cell, and ends within a
    // few columns of the outermost glyphs (a NO has room for a YES).
    const int first = static_cast<int>(left) - 4, last = static_cast<int>(right) + 3;
    for (int i = 0; i < list.visibleRows; ++i) {
      const int centre = 196 + 24 * i;
      for (int y : {centre - 12, centre, centre + 11}) {
        for (int x : {first, (first + last) / 2, last}) {
          EXPECT_EQ(pages.OptionRowAt(x, y), list.scrollTop + i) << c.name << " at " << x << ", " << y;
        }
      }
      EXPECT_EQ(pages.OptionRowAt(first - 40, centre), -1) << c.name;
      EXPECT_EQ(pages.OptionRowAt(last + 40, centre), -1) << c.name;
    }
    EXPECT_EQ(pages.OptionRowAt(320, 196 - 13), -1) << c.name << ": above the list";
    EXPECT_EQ(pages.OptionRowAt(320, 196 + 24 * list.visibleRows - 12), -1) << c.name << ": below the list";
  }
  pages.optionMenu.NextPage();
  EXPECT_EQ(pages.OptionRowAt(320, 196), -1) << "the credits page has no rows";
}

// >>credits page

TEST_F(DrawnMenuTest, CreditsLayoutAndColours) {
  pages.DrawCreditsPage(Pen(), block, true);
  const std::map<int, std::string> expected = {
      {144, At(20, "          >> INTRO CREDITS <<           ")},
      {174, At(20, " INTRO CODING ............ TALVERN/MIRQ ")},
      {198, At(20, " 2D FONT .................... OMBR/MIRQ ")},
      {222, At(20, " LOGO ..................... K.R.U./MIRQ ")},
      {246, At(20, " FC REPLAYER ............. TALVERN/MIRQ ")},
      {270, At(20, " MUZAK ........................... MIRQ ")},
      {312, At(20, "              PRESS SPACE               ")},
  };
  const std::vector<Glyph> glyphs = Glyphs();
  EXPECT_EQ(GridLines(glyphs), expected);
  for (const Glyph& g : glyphs) {
    const uint32_t colour = g.y == 144 ? 0xFF00C0u : g.y == 312 ? 0x00FFC0u : 0xFFFFFFu;
    EXPECT_EQ(g.rgb, colour) << g.ch << " at y " << g.y;
    EXPECT_EQ(g.alpha, 255);
  }
}

TEST_F(DrawnMenuTest, PromptBlinksThirtyNineShownTwentyFiveHidden) {
  std::string shown;
  for (int call = 1; call <= 128; ++call) {
    device.Reset();
    pages.DrawCreditsPage(Pen(), block, true);
    shown += GridLines(Glyphs()).count(312) ? '#' : '.';
  }
  const std::string cycle = std::string(39, '#') + std::string(25, '.');
  EXPECT_EQ(shown, cycle + cycle);
  EXPECT_EQ(pages.promptBlink, 0);
  pages.DrawCreditsPage(Pen(), block, false);
  EXPECT_EQ(pages.promptBlink, 0) << "no prompt asked for, the counter stays";
}

// >>cross-fade

TEST_F(DrawnMenuTest, CrossFadeAlphas) {
  pages.DrawMenuPage(Pen(), block);
  const std::size_t menuGlyphs = device.quads.size();
  pages.optionMenu.page = 1;
  for (int frame = 1; frame <= 66; ++frame) {
    device.Reset();
    pages.Draw(context, font12Picture, block, pageFade);
    // The highlighted row keeps turning, so the quads are read for their colour only.
    int promptGlyphs = 0;
    for (std::size_t i = 0; i < device.quads.size(); ++i) {
      const uint32_t diffuse = device.quads[i].sprite[0].diffuse;
      const int expected = frame > 64 ? 255 : i < menuGlyphs ? 255 - 4 * (frame - 1) : 4 * (frame - 1);
      ASSERT_EQ(static_cast<int>(diffuse >> 24), expected) << "frame " << frame << ", glyph " << i;
      if ((diffuse & 0xFFFFFFu) == 0x00FFC0u) ++promptGlyphs;
    }
    EXPECT_EQ(promptGlyphs, frame > 64 ? 10 : 0)
        << "the prompt only once the cross-fade is over, frame " << frame;
  }
  EXPECT_EQ(pageFade, 0);
  EXPECT_EQ(pages.cursorPhase, 65 * 72 & 4095) << "the sway runs on through the cross-fade";
}

TEST_F(DrawnMenuTest, PagesSetAdditiveLinearText) {
  pages.Draw(context, font12Picture, block, pageFade);
  const std::vector<std::string> head(device.calls.begin(), device.calls.begin() + 5);
  const std::vector<std::string> expected = {"SetTextureStageState 0 16 2", "SetTextureStageState 0 17 2",
                                             "SetRenderState 27 1", "SetRenderState 19 5",
                                             "SetRenderState 20 2"};
  EXPECT_EQ(head, expected);
}

TEST_F(DrawnMenuTest, ExitDropsThePromptButKeepsTheCredits) {
  pages.optionMenu.page = 2;
  pages.optionMenu.exitRequested = 1;
  pageFade = 0;
  pages.Draw(context, font12Picture, block, pageFade);
  const std::map<int, std::string> lines = GridLines(Glyphs());
  EXPECT_EQ(lines.count(312), 0u);
  EXPECT_EQ(lines.size(), 6u);
  EXPECT_EQ(pages.promptBlink, 0);
}

// >>exit fade

TEST_F(DrawnMenuTest, FadeOverlayCallsAndCorners) {
  scene::DrawFadeOverlay(device, 0x1FE);  // only the low eight bits count
  const std::vector<std::string> expected = {
      "SetTexture 0 null",   "SetTextureStageState 0 1 1", "SetRenderState 7 0", "SetRenderState 27 1",
      "SetRenderState 19 5", "SetRenderState 20 6",        "SetVertexShader 68", "DrawPrimitiveUP 5 2 20"};
  EXPECT_EQ(device.calls, expected);
  const float corners[4][2] = {{-0.5f, -0.5f}, {639.5f, -0.5f}, {-0.5f, 575.5f}, {639.5f, 575.5f}};
  for (int k = 0; k < 4; ++k) {
    const core::ScreenVertex& v = device.quads[0].screen[k];
    EXPECT_EQ(v.x, corners[k][0]);
    EXPECT_EQ(v.y, corners[k][1]);
    EXPECT_EQ(v.z, 1.0f);
    EXPECT_EQ(v.rhw, 1.0f);
    EXPECT_EQ(v.diffuse, 0xFE000000u);
  }
}

TEST_F(DrawnMenuTest, FadeRunsOneHundredTwentyEightFramesThenQuitsOnce) {
  headless::HeadlessWindowSystem window(0, {});
  std::vector<uint32_t> overlayAlphas;
  int quitRequests = 0;
  for (int frame = 1; frame <= 129; ++frame) {
    device.Reset();
    exitFade.Step(device, window);
    for (const RecordingDevice::Quad& quad : device.quads)
      overlayAlphas.push_back(quad.screen[0].diffuse >> 24);
    dx::Message message;
    while (window.PeekMessage(&message)) {
      if (message.message == dx::WM_QUIT) ++quitRequests;
    }
    if (frame <= 128) {
      EXPECT_EQ(device.calls[0], "SetTextureStageState 0 16 1") << "point sampling, frame " << frame;
      EXPECT_EQ(quitRequests, 0) << "frame " << frame;
    } else {
      EXPECT_TRUE(device.calls.empty()) << "nothing drawn on the quitting frame";
    }
  }
  std::vector<uint32_t> expected;
  for (uint32_t level = 0; level <= 254; level += 2) expected.push_back(level);
  EXPECT_EQ(overlayAlphas, expected);
  EXPECT_EQ(quitRequests, 1);
  EXPECT_EQ(exitFade.fadeLevel, 256);
}

// The pages and the keyboard together, frame by frame: the fade begins the frame after the
// SPACE press that asks for the exit, and later presses change nothing.
TEST_F(DrawnMenuTest, ExitFadeStartsTheFrameAfterTheRequest) {
  headless::HeadlessWindowSystem window(0,
                                        {{dx::VK_SPACE, 1, 1}, {dx::VK_SPACE, 3, 3}, {dx::VK_SPACE, 6, 6}});
  RunFrames(window, 3);
  EXPECT_EQ(pages.optionMenu.exitRequested, 1);
  EXPECT_EQ(exitFade.fadeLevel, 0);
  for (const RecordingDevice::Quad& quad : device.quads) EXPECT_EQ(quad.stride, 24u);
  device.Reset();
  RunFrames(window, 1);
  ASSERT_EQ(device.quads.back().stride, 20u);
  EXPECT_EQ(device.quads.back().screen[0].diffuse, 0x00000000u);
  EXPECT_EQ(exitFade.fadeLevel, 2);
  device.Reset();
  RunFrames(window, 3);
  EXPECT_EQ(exitFade.fadeLevel, 8);
  EXPECT_EQ(pages.optionMenu.page, 2);
  EXPECT_EQ(device.quads.back().screen[0].diffuse, 0x06000000u);
}

}  // namespace
