// web_page_test.cpp -- the module inside the web page: found and decoded, put back with every
// other byte of the page kept, malformed pages refused; and the built page, at most 250 KB, holds
// the text block in its deflated module as one raw run of its bytes, where a rewriter finds it.
#include "tools/common/web_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "menu/text_block.h"
#include "tools/releasekit/block_file.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A module header and `extra` payload bytes.
std::vector<uint8_t> Module(int extra) {
  std::vector<uint8_t> module = {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00};
  for (int i = 0; i < extra; ++i) module.push_back(static_cast<uint8_t>(i * 37 + 250));
  return module;
}

const std::string kHead = "<html><body>\n<script id=\"intro-wasm\" type=\"application/octet-stream\">";
const std::string kTail = "</script>\n<script>run();</script></body></html>\n";

TEST(WebPage, ReplaceThenExtractKeepsTheRestOfThePage) {
  // Payload lengths 0, 1 and 2 (mod 3) cover both paddings and none.
  for (int extra : {0, 1, 2, 300}) {
    std::vector<uint8_t> page;
    std::string error;
    ASSERT_TRUE(tools::ReplacePageModule(Bytes(kHead + "AAAA" + kTail), Module(extra), &page, &error))
        << error;
    const std::string text(page.begin(), page.end());
    EXPECT_EQ(text.substr(0, kHead.size()), kHead);
    EXPECT_EQ(text.substr(text.size() - kTail.size()), kTail);
    std::vector<uint8_t> module;
    ASSERT_TRUE(tools::ExtractPageModule(page, &module, &error)) << error;
    EXPECT_EQ(module, Module(extra)) << "payload " << extra;
    EXPECT_TRUE(tools::IsWebPage(page));
  }
  // A known encoding: the header is "AGFzbQEAAAA=" in standard base64.
  std::vector<uint8_t> page;
  std::string error;
  ASSERT_TRUE(tools::ReplacePageModule(Bytes(kHead + kTail), Module(0), &page, &error));
  EXPECT_EQ(std::string(page.begin(), page.end()), kHead + "AGFzbQEAAAA=" + kTail);
}

TEST(WebPage, RefusesPagesWithoutOneWellFormedModule) {
  const struct {
    std::string page;
    const char* why;
  } cases[] = {
      {"<html></html>", "no element"},
      {kHead + "AGFzbQEAAAA=" + kTail + kHead + "AGFzbQEAAAA=" + kTail, "two elements"},
      {kHead + "AGFzbQEAAAA=", "not closed"},
      {kHead + "AGFzbQEAAA" + kTail, "length not a multiple of four"},
      {kHead + "AGFzbQEA AAA=" + kTail, "a space inside"},
      {kHead + "AGFzbQEAAA=A" + kTail, "padding in the middle"},
      {kHead + "AGFzbQEAA=A=" + kTail, "broken padding"},
  };
  // Base64 of what is no module is the release kit's to refuse, once it has tried to inflate it
  // (BlockFinderTest.DeflatedPageModuleIsPatchedInItsStoredBlock).
  for (const auto& c : cases) {
    std::vector<uint8_t> module;
    std::string error;
    EXPECT_FALSE(tools::ExtractPageModule(Bytes(c.page), &module, &error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(tools::ReplacePageModule(Bytes("<html></html>"), Module(0), &out, &error));
  EXPECT_FALSE(tools::IsWebPage(Bytes("<html></html>")));
}

TEST(WebPage, BuiltPageHoldsTheTextBlockRaw) {
  std::ifstream file(INTRO_SOURCE_DIR "/build/web/intro.html", std::ios::binary);
  if (!file) GTEST_SKIP() << "no build/web/intro.html (the web preset is not built)";
  const std::vector<uint8_t> page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> module;
  std::string error;
  ASSERT_TRUE(tools::ExtractPageModule(page, &module, &error)) << error;
  const unsigned char* block = menu::ProgramTextBlock();
  // The element's bytes, the module deflated, hold the block as one run (a stored block), and so
  // does the module they inflate to.
  std::vector<uint8_t> inflated;
  ASSERT_TRUE(tools::InflateRaw(module, &inflated, &error)) << error;
  for (const std::vector<uint8_t>* holder : {&module, &inflated}) {
    const auto first = std::search(holder->begin(), holder->end(), block, block + menu::kTextBlockSize);
    ASSERT_NE(first, holder->end()) << "the 2616 bytes of the text block are not one run";
    EXPECT_EQ(std::search(first + 1, holder->end(), block, block + menu::kTextBlockSize), holder->end());
  }
  EXPECT_EQ(std::string(inflated.begin(), inflated.begin() + 4), std::string("\0asm", 4));
  EXPECT_LT(module.size(), inflated.size() / 2) << "the module is carried deflated";
  EXPECT_LE(page.size(), 250u * 1024u) << "the page is still one small file";
  // Putting the same module back gives the same page.
  std::vector<uint8_t> again;
  ASSERT_TRUE(tools::ReplacePageModule(page, module, &again, &error)) << error;
  EXPECT_EQ(again, page);
}

}  // namespace
