// scene_show_test.cpp -- the composed scene through the real program (introtool show): the
// warm-up frames, the layer order of the first composed frame, and runs that repeat exactly.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SceneShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("scene_show_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs introtool show and returns its trace, one string per line.
  std::vector<std::string> ShowTrace(const std::string& arguments, const std::string& name) {
    const fs::path trace = dir_ / name;
    const std::string command =
        std::string(INTROTOOL_PATH) + " show " + arguments + " --trace " + trace.string();
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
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

  fs::path dir_;
};

// Pictures are created in load order (logo tex1, balls tex2, 8-px font tex3, 12-px font tex4,
// 16-px font tex5, signature tex6), then the copper texture (tex7).
TEST_F(SceneShowTest, SixteenBlackFramesThenTheLayersBackToFront) {
  const std::vector<std::string> trace = ShowTrace("--frames 17", "warmup.txt");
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

TEST_F(SceneShowTest, RunsWithTheSameKeysRepeatExactly) {
  const std::string arguments = "--frames 200 --keys DOWN@40-42,RETURN@60,UP@70-100,SPACE@120,SPACE@170";
  const std::vector<std::string> first = ShowTrace(arguments, "first.txt");
  const std::vector<std::string> second = ShowTrace(arguments, "second.txt");
  ASSERT_GT(first.size(), 200u);
  EXPECT_TRUE(first == second);
}

}  // namespace
