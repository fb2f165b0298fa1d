// menu_e2e_test.cpp -- the menu through the real program: the page flow from SPACE to the end
// of the exit fade in introtool show, and the text block found and rewritten in place in the
// built program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "menu/text_block.h"
#include "testing/scratch_path.h"

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a command through the shell; its exit status, or -1 when it did not exit normally.
int RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::size_t> FindAll(const std::vector<unsigned char>& haystack, const unsigned char* needle,
                                 std::size_t size) {
  std::vector<std::size_t> found;
  auto it = haystack.begin();
  while ((it = std::search(it, haystack.end(), needle, needle + size)) != haystack.end()) {
    found.push_back(static_cast<std::size_t>(it - haystack.begin()));
    ++it;
  }
  return found;
}

class MenuEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::ScratchPath("menu_e2e");
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(MenuEndToEnd, TwoSpacePressesReachTheCreditsThenFadeOutAndQuit) {
  const fs::path trace = dir_ / "trace.txt";
  ASSERT_EQ(RunCommand(std::string(INTROTOOL_PATH) + " show --frames 400 --keys SPACE@30,SPACE@120 --trace " +
                       trace.string()),
            0);
  std::ifstream in(trace);
  std::string line;
  int frame = 0, lastFrame = 0;
  std::vector<int> overlayFrames;
  std::vector<unsigned> overlayAlphas;
  int promptGlyphs = 0;
  // The fade overlay: a 20-byte strip from the screen's top-left corner to below its bottom.
  const std::string kOverlayStart =
      "DrawPrimitiveUP 5 2 20 -0.5 -0.5 1 1 ";  // glyph quads in the prompt's colour, at full alpha
  while (std::getline(in, line)) {
    if (line.rfind("frame ", 0) == 0) {
      frame = std::stoi(line.substr(6));
      lastFrame = frame;
    } else if (line.rfind(kOverlayStart, 0) == 0 && line.find(" 575.5 ") != std::string::npos) {
      std::istringstream fields(line.substr(kOverlayStart.size()));
      std::string colour;
      fields >> colour;
      overlayFrames.push_back(frame);
      overlayAlphas.push_back(static_cast<unsigned>(std::stoul(colour, nullptr, 16) >> 24));
    } else if (line.rfind("DrawPrimitiveUP 5 2 24 ", 0) == 0 &&
               line.find(" 0xff00ffc0 ") != std::string::npos) {
      ++promptGlyphs;
    }
  }
  // SPACE at pass 30 leads to the credits; at pass 120 to the exit. The fade takes passes
  // 121..248 and the quit request ends the run at pass 249, well before the 400 allowed.
  EXPECT_EQ(lastFrame, 249);
  ASSERT_EQ(overlayFrames.size(), 128u);
  EXPECT_EQ(overlayFrames.front(), 121);
  EXPECT_EQ(overlayFrames.back(), 248);
  for (unsigned i = 0; i < 128; ++i) EXPECT_EQ(overlayAlphas[i], 2 * i);
  // The prompt blinks between the end of the cross-fade (pass 95) and the exit request.
  EXPECT_GT(promptGlyphs, 0);
}

TEST_F(MenuEndToEnd, TextBlockSitsOnceInTheProgramImage) {
  const std::vector<unsigned char> image = ReadAll(INTROTOOL_PATH);
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(FindAll(image, menu::ProgramTextBlock(), menu::kTextBlockSize).size(), 1u);
  const std::vector<unsigned char> separator(menu::kSeparatorSize, 'X');
  const std::vector<std::size_t> separators = FindAll(image, separator.data(), separator.size());
  ASSERT_EQ(separators.size(), 5u) << "only the block's own separators";
  EXPECT_EQ(separators[4] - separators[0], static_cast<std::size_t>(0x9B0 - 0x008));
}

// A rewriter patches the built program: the title colour and the option count change what is
// drawn, and the export gives back the rewritten bytes.
TEST_F(MenuEndToEnd, RewrittenBlockInTheProgramIsWhatTheShowUses) {
  std::vector<unsigned char> image = ReadAll(INTROTOOL_PATH);
  const std::vector<std::size_t> found = FindAll(image, menu::ProgramTextBlock(), menu::kTextBlockSize);
  ASSERT_EQ(found.size(), 1u);
  const std::size_t block = found[0];
  const unsigned char colour[4] = {0x33, 0x22, 0x11, 0x00};  // 0x00112233
  std::copy(colour, colour + 4,
            image.begin() + static_cast<std::ptrdiff_t>(block + menu::kTitleColourOffset));
  image[block + menu::kOptionCountOffset] = 32 + 1;  // masked to one option
  const fs::path patched = dir_ / "introtool-patched";
  {
    std::ofstream out(patched, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  fs::permissions(patched, fs::perms::owner_all);

  const fs::path trace = dir_ / "trace.txt";
  ASSERT_EQ(RunCommand(patched.string() + " show --frames 17 --trace " + trace.string()), 0);
  std::ifstream in(trace);
  std::string line;
  int titleGlyphs = 0;
  std::vector<float> rowYs;
  while (std::getline(in, line)) {
    if (line.rfind("DrawPrimitiveUP 5 2 24 ", 0) != 0) continue;
    if (line.find(" 0xff112233 ") != std::string::npos) ++titleGlyphs;
    // Vertex 0 and vertex 1 (x y z colour u v each): an unturned 12-px glyph is 8 wide.
    std::istringstream fields(line.substr(23));
    float x0, y0, z, u, v, x1;
    std::string vertexColour;
    fields >> x0 >> y0 >> z >> vertexColour >> u >> v >> x1;
    // White glyphs below the title: the list rows, at their grid row's y less 12.5.
    if (vertexColour == "0xffffffff" && x1 - x0 == 8.0f && y0 > 170.0f) rowYs.push_back(y0 + 12.5f);
  }
  EXPECT_EQ(titleGlyphs, 25) << "the title's 31 characters less its six spaces";
  std::sort(rowYs.begin(), rowYs.end());
  rowYs.erase(std::unique(rowYs.begin(), rowYs.end()), rowYs.end());
  const std::vector<float> expectedRows = {196.0f, 220.0f};  // one option and "START GAME"
  EXPECT_EQ(rowYs, expectedRows);

  const fs::path assets = dir_ / "assets";
  ASSERT_EQ(RunCommand(patched.string() + " assets --out " + assets.string() + " 2>/dev/null"), 0);
  const std::vector<unsigned char> exported = ReadAll(assets / "textblock.bin");
  ASSERT_EQ(exported.size(), static_cast<std::size_t>(menu::kTextBlockSize));
  EXPECT_TRUE(
      std::equal(exported.begin(), exported.end(), image.begin() + static_cast<std::ptrdiff_t>(block)));
}

TEST_F(MenuEndToEnd, AssetsExportTheStoredBlock) {
  ASSERT_EQ(RunCommand(std::string(INTROTOOL_PATH) + " assets --out " + dir_.string() + " 2>/dev/null"), 0);
  const std::vector<unsigned char> exported = ReadAll(dir_ / "textblock.bin");
  ASSERT_EQ(exported.size(), static_cast<std::size_t>(menu::kTextBlockSize));
  EXPECT_TRUE(std::equal(exported.begin(), exported.end(), menu::ProgramTextBlock()));
}

}  // namespace
