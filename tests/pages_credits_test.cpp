// pages_credits_test.cpp -- the credits page, the cross-fade between the pages, the prompt's
// blink, and the exit fade's overlay and quit request, read back from the device calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/drawn_menu_fixture.h"

namespace {

using menutest::DrawnMenuTest;
using menutest::Glyph;
using testsupport::RecordedTexture;
using testsupport::RecordingDevice;

// Each line is 40 characters, so centring on the 80-column grid starts it at column 20. Blanks
// record no quad; the spaces in the expected lines are what GridLines fills in where no glyph
// landed.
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
    // A line is told apart by its screen y: the title at 144 and the prompt at 312 have colours of
    // their own, the five credits between them are white.
    const uint32_t colour = g.y == 144 ? 0xFF00C0u : g.y == 312 ? 0x00FFC0u : 0xFFFFFFu;
    EXPECT_EQ(g.rgb, colour) << g.ch << " at y " << g.y;
    EXPECT_EQ(g.alpha, 255);
  }
}

TEST_F(DrawnMenuTest, PromptBlinksThirtyNineShownTwentyFiveHidden) {
  std::string shown;
  // The cycle is 39 + 25 = 64 calls, so 128 calls cover it exactly twice and leave the counter
  // back at 0.
  for (int call = 1; call <= 128; ++call) {
    device.Reset();
    pages.DrawCreditsPage(Pen(), block, true);
    // GridLines has an entry for y 312 only if at least one glyph was drawn there.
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
  // This draw gives the number of menu glyphs, which the sway does not change. It also advances
  // cursorPhase by one step of 72, which the phase check at the end has to count.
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
      // Menu glyphs are recorded before credits glyphs, so the index tells the page. Frame 1
      // expects 255 and 0, frame 2 expects 251 and 4, frame 64 expects 3 and 252; from frame 65
      // only the credits remain, at 255.
      const int expected = frame > 64 ? 255 : i < menuGlyphs ? 255 - 4 * (frame - 1) : 4 * (frame - 1);
      ASSERT_EQ(static_cast<int>(diffuse >> 24), expected) << "frame " << frame << ", glyph " << i;
      if ((diffuse & 0xFFFFFFu) == 0x00FFC0u) ++promptGlyphs;
    }
    // PRESS SPACE has ten glyphs, as its blank draws nothing. Frames 65 and 66 are the first two
    // calls of the blink cycle, well inside its shown part.
    EXPECT_EQ(promptGlyphs, frame > 64 ? 10 : 0)
        << "the prompt only once the cross-fade is over, frame " << frame;
  }
  EXPECT_EQ(pageFade, 0);
  // One draw before the loop plus 64 cross-fade frames make 65 steps: 65 * 72 = 4680, which wraps
  // to 584.
  EXPECT_EQ(pages.cursorPhase, 65 * 72 & 4095) << "the sway runs on through the cross-fade";
}

TEST_F(DrawnMenuTest, PagesSetAdditiveLinearText) {
  pages.Draw(context, font12Picture, block, pageFade);
  // Only the first five calls are compared, so these states must be set, in this order, before the
  // first glyph is drawn. The copy needs at least five recorded calls.
  const std::vector<std::string> head(device.calls.begin(), device.calls.begin() + 5);
  const std::vector<std::string> expected = {"SetTextureStageState 0 16 2", "SetTextureStageState 0 17 2",
                                             "SetRenderState 27 1", "SetRenderState 19 5",
                                             "SetRenderState 20 2"};
  EXPECT_EQ(head, expected);
}

TEST_F(DrawnMenuTest, ExitDropsThePromptButKeepsTheCredits) {
  pages.optionMenu.page = 2;
  pages.optionMenu.exitRequested = 1;
  // A running cross-fade hides the prompt too, so it has to be over for the missing prompt to be
  // the exit's doing.
  pageFade = 0;
  pages.Draw(context, font12Picture, block, pageFade);
  const std::map<int, std::string> lines = GridLines(Glyphs());
  EXPECT_EQ(lines.count(312), 0u);
  EXPECT_EQ(lines.size(), 6u);
  EXPECT_EQ(pages.promptBlink, 0);
}

// >>exit fade

TEST_F(DrawnMenuTest, FadeOverlayCallsAndCorners) {
  // 0x1FE keeps 0xFE, so each corner comes out black with alpha 254.
  scene::DrawFadeOverlay(device, 0x1FE);  // only the low eight bits count
  const std::vector<std::string> expected = {
      "SetTexture 0 null",   "SetTextureStageState 0 1 1", "SetRenderState 7 0", "SetRenderState 27 1",
      "SetRenderState 19 5", "SetRenderState 20 6",        "SetVertexShader 68", "DrawPrimitiveUP 5 2 20"};
  EXPECT_EQ(device.calls, expected);
  // The corners span 640 x 576 pixels, moved by half a pixel so that the edges fall between pixel
  // centres. Their order is that of a triangle strip: top left, top right, bottom left, bottom
  // right.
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

// Step draws with the current level and then raises it by 2: frame 1 draws alpha 0, frame 128
// draws 254 and leaves 256. Frame 129 finds 256, draws nothing and asks to quit, without raising
// the level further.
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
    // The queue is emptied after every step, so a quit request is counted on the very frame that
    // posted it.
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
  // The presses have gaps between them because a held SPACE counts once. Frame 1 opens the
  // credits, frame 3 requests the exit, and frame 6 falls inside the fade.
  headless::HeadlessWindowSystem window(0,
                                        {{dx::VK_SPACE, 1, 1}, {dx::VK_SPACE, 3, 3}, {dx::VK_SPACE, 6, 6}});
  RunFrames(window, 3);
  EXPECT_EQ(pages.optionMenu.exitRequested, 1);
  EXPECT_EQ(exitFade.fadeLevel, 0);
  // The stride tells the quads apart: 24 bytes for a glyph's vertex, 20 for the overlay's.
  for (const RecordingDevice::Quad& quad : device.quads) EXPECT_EQ(quad.stride, 24u);
  device.Reset();
  RunFrames(window, 1);
  // RunFrames draws the pages before it steps the fade, so the overlay is the last quad of the
  // frame and covers the text.
  ASSERT_EQ(device.quads.back().stride, 20u);
  EXPECT_EQ(device.quads.back().screen[0].diffuse, 0x00000000u);
  EXPECT_EQ(exitFade.fadeLevel, 2);
  device.Reset();
  // Frames 5 to 7 draw at levels 2, 4 and 6 and leave 8, so the last overlay has alpha 6.
  RunFrames(window, 3);
  EXPECT_EQ(exitFade.fadeLevel, 8);
  EXPECT_EQ(pages.optionMenu.page, 2);
  EXPECT_EQ(device.quads.back().screen[0].diffuse, 0x06000000u);
}

}  // namespace
