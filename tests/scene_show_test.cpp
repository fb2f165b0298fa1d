// scene_show_test.cpp -- the composed scene through the real program (introtool show): the
// warm-up frames, the layer order of the first composed frame, and runs that repeat exactly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "menu/text_block.h"
#include "tools/introtool/key_script.h"
#include "tools/introtool/show_run.h"

namespace {

class SceneShowTest : public ::testing::Test {
 protected:
  // Runs a whole show in this process, as introtool show does, and returns its trace, one
  // string per line.
  static std::vector<std::string> ShowTrace(int64_t frames, const std::string& keyScript,
                                            const unsigned char* block = nullptr) {
    std::vector<headless::KeyHold> keys;
    std::string error;
    EXPECT_TRUE(tools::ParseKeyScript(keyScript, &keys, &error)) << error;
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* trace = open_memstream(&buffer, &size);
    app::ShowContent content;
    content.textBlock = block;
    EXPECT_EQ(tools::RunHeadlessShow(frames, keys, content, trace, nullptr), 0);
    std::fclose(trace);
    std::istringstream text(std::string(buffer, size));
    std::free(buffer);
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  // The lines of Render call `frame`.
  static std::vector<std::string> FrameLines(const std::vector<std::string>& trace, int frame) {
    const std::string marker = "frame " + std::to_string(frame);
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string& line : trace) {
      if (line.rfind("frame ", 0) == 0) {
        inside = line == marker;
        continue;
      }
      if (inside) lines.push_back(line);
    }
    return lines;
  }

  static int CountDraws(const std::vector<std::string>& lines) {
    int draws = 0;
    for (const std::string& line : lines) draws += line.rfind("DrawPrimitiveUP", 0) == 0;
    return draws;
  }
};

// Pictures are created in load order (logo tex1, balls tex2, 8-px font tex3, 12-px font tex4,
// 16-px font tex5, signature tex6), then the copper texture (tex7).
TEST_F(SceneShowTest, SixteenBlackFramesThenTheLayersBackToFront) {
  const std::vector<std::string> trace = ShowTrace(17, "");
  for (int frame = 1; frame <= 16; ++frame) EXPECT_EQ(CountDraws(FrameLines(trace, frame)), 0) << frame;

  // The bindings of frame 17 in order, each with the draws made under it; the page text
  // (12-px font) is left out.
  std::vector<std::string> bindings;
  std::vector<int> draws;
  std::string current;
  for (const std::string& line : FrameLines(trace, 17)) {
    if (line.rfind("SetTexture 0 ", 0) == 0) {
      current = line.substr(13);
      if (current != "tex4" && (bindings.empty() || bindings.back() != current)) {
        bindings.push_back(current);
        draws.push_back(0);
      }
    } else if (line.rfind("DrawPrimitiveUP", 0) == 0 && current != "tex4") {
      ++draws.back();
    }
  }
  // Stars (one of the seeded 128 is too near to draw), the ring's 50 glyphs, the two bands,
  // the two copper lines, the logo and its echo, the empty scroller, the signature; the
  // last unbinding is Render's own.
  const std::vector<std::string> kBindings = {"tex2", "tex5", "null", "tex7", "tex1", "tex3", "tex6", "null"};
  const std::vector<int> kDraws = {127, 50, 2, 2, 2, 0, 1, 0};
  EXPECT_EQ(bindings, kBindings);
  EXPECT_EQ(draws, kDraws);
}

// Whole shows one after another in one process: nothing of one carries into the next, not even
// a maker's text block or the options the menu switched.
TEST_F(SceneShowTest, ShowsInOneProcessRepeatExactly) {
  const std::string keys = "DOWN@40-42,RETURN@60,UP@70-100,SPACE@120,SPACE@170";
  const std::vector<std::string> first = ShowTrace(200, keys);
  unsigned char block[menu::kTextBlockSize];
  std::memcpy(block, menu::ProgramTextBlock(), menu::kTextBlockSize);
  block[menu::kTitleOffset] = 'Z';
  const std::vector<std::string> other = ShowTrace(200, keys, block);
  const std::vector<std::string> second = ShowTrace(200, keys);
  ASSERT_GT(first.size(), 200u);
  EXPECT_FALSE(first == other);
  EXPECT_TRUE(first == second);
}

}  // namespace
