// drawn_menu_fixture.h -- fresh menu pages over their own copy of the stored text block, drawn
// on the recording device, and the glyphs they draw read back onto the 80-column grid.
#pragma once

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
#include "menu/pages.h"
#include "menu/text_block.h"
#include "platform/headless/headless_window.h"
#include "scene/exit_fade.h"
#include "scene/scene_layout.h"
#include "testing/recording_device.h"

namespace menutest {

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

}  // namespace menutest
