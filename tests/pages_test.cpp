// pages_test.cpp -- what the menu page draws, read back from the device calls: the glyph
// lookup, the menu page on its grid, its colours and sway, and the row under a pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/drawn_menu_fixture.h"

namespace {

using menutest::DrawnMenuTest;
using menutest::Glyph;
using testsupport::RecordedTexture;
using testsupport::RecordingDevice;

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
    EXPECT_EQ(gfx::FindGlyphCell(c.charset, c.c), c.cell) << "'" << c.c << "' in \"" << c.charset << "\"";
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
}  // namespace
