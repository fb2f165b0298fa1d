// text_block_test.cpp -- the text block's bytes at their offsets, the in-place readers and
// the trimming of option names.
#include "menu/text_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The default block built afresh from the layout table, field by field.
std::vector<unsigned char> ExpectedDefaultBlock() {
  // Starting from zeros supplies the gaps between fields and the NULs after the title and credit
  // lines, because put copies no terminator.
  std::vector<unsigned char> block(menu::kTextBlockSize, 0);
  auto put = [&block](int offset, const std::string& text) {
    std::memcpy(block.data() + offset, text.data(), text.size());
  };
  auto padded = [](const std::string& text, std::size_t size) {
    // The text must not be longer than size: the subtraction is unsigned and would wrap to a huge
    // count.
    return text + std::string(size - text.size(), ' ');
  };
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  put(0x000, std::string("\x30\xE0\xF0\x00", 4));
  put(0x004, std::string("\x05\x00\x00\x00", 4));
  // Five separators of 128 bytes stand between and after the fields. The first follows the 72-byte
  // title, since 0x090 + 72 = 0x0D8, and it ends at 0x158, eight zero bytes before the names.
  for (int offset : {0x008, 0x0D8, 0x568, 0x720, 0x9B0}) put(offset, std::string(128, 'X'));
  put(0x090, ">>  GRAVELTRAK SHOWDOWNS +5  <<");
  put(0x160, padded("UNLIMITED AMMO", 32));
  put(0x180, padded("NO SPRITE COLLISION", 32));
  for (int k = 2; k < 32; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "OPTION%02d", k);
    put(0x160 + 32 * k, padded(name, 32));
  }
  const char* const kCredits[] = {
      "          >> INTRO CREDITS <<           ", " INTRO CODING ............ TALVERN/MIRQ ",
      " 2D FONT .................... OMBR/MIRQ ", " LOGO ..................... K.R.U./MIRQ ",
      " FC REPLAYER ............. TALVERN/MIRQ ", " MUZAK ........................... MIRQ ",
      "              PRESS SPACE               "};
  for (int k = 0; k < 7; ++k) put(0x5EC + 44 * k, kCredits[k]);
  // The 'r' is the end marker of the scroller, and spaces fill the rest of its 512 bytes.
  put(0x7A8, padded("HELLO WORLD FROM KESTRAN... IF U WANNA TO CONTACT US CHECK NET...    r", 512));
  return block;
}

// Every test reads and writes its own copy of the block as stored in the program.
class TextBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { std::memcpy(bytes, menu::ProgramTextBlock(), menu::kTextBlockSize); }

  unsigned char* Name(int k) { return bytes + menu::kOptionNamesOffset + menu::kOptionNameSize * k; }

  unsigned char bytes[menu::kTextBlockSize] = {};
  // This is a view over bytes, not a copy. It is constructed before SetUp fills the array and
  // still shows the filled contents, because it reads and writes in place.
  menu::TextBlock block{bytes};
};

TEST_F(TextBlockTest, StoredBytesFollowTheLayoutTable) {
  const std::vector<unsigned char> expected = ExpectedDefaultBlock();
  for (int i = 0; i < menu::kTextBlockSize; ++i) {
    ASSERT_EQ(menu::ProgramTextBlock()[i], expected[i]) << "byte 0x" << std::hex << i;
  }
  EXPECT_EQ(reinterpret_cast<uintptr_t>(menu::textBlock) % 16, 0u);
}

TEST_F(TextBlockTest, DefaultFieldsReadInPlace) {
  // The stored bytes 30 E0 F0 00 read lowest first, so blue comes first in memory and red third.
  EXPECT_EQ(block.TitleColour(), 0x00F0E030u);
  EXPECT_EQ(block.OptionCount(), 5);
  EXPECT_EQ(block.Title(), ">>  GRAVELTRAK SHOWDOWNS +5  <<");
  // Before trimming, a name is its whole slot: 19 letters and 13 spaces make 32.
  EXPECT_EQ(block.OptionName(1), "NO SPRITE COLLISION" + std::string(13, ' '));
  EXPECT_EQ(block.CreditLine(2), " 2D FONT .................... OMBR/MIRQ ");
  EXPECT_EQ(block.CreditLine(6), "              PRESS SPACE               ");
  const std::string scroller(block.ScrollerText(), 70);
  EXPECT_EQ(scroller, "HELLO WORLD FROM KESTRAN... IF U WANNA TO CONTACT US CHECK NET...    r");
  EXPECT_EQ(block.ScrollerText() - reinterpret_cast<const char*>(bytes), 0x7A8);
}

TEST_F(TextBlockTest, OptionCountIsStoredLittleEndian) {
  block.StoreOptionCount(0x01020325);
  EXPECT_EQ(bytes[4], 0x25);
  EXPECT_EQ(bytes[5], 0x03);
  EXPECT_EQ(bytes[7], 0x01);
  EXPECT_EQ(block.OptionCount(), 0x01020325);
  // The count is stored as given, without clamping, so even a negative one comes back unchanged.
  block.StoreOptionCount(-1);
  EXPECT_EQ(block.OptionCount(), -1);
}

// Trimming walks back from the end of the slot, turns spaces into NULs and stops at the first
// other byte. A NUL is such a byte, so a slot ending in one keeps all 32 bytes and reports length
// 32.
TEST_F(TextBlockTest, TrimOptionNameRules) {
  struct Case {
    const char* what;
    std::string stored;  // the 32 bytes of the slot
    std::string trimmed;
    int length;
  };
  const std::string nul(1, '\0');
  const Case kCases[] = {
      {"all spaces", std::string(32, ' '), std::string(32, '\0'), 0},
      {"two letters, spaces", "AB" + std::string(30, ' '), "AB" + std::string(30, '\0'), 2},
      {"32 letters", std::string(32, 'Q'), std::string(32, 'Q'), 32},
      {"NUL padding counts as text", "AB" + std::string(30, '\0'), "AB" + std::string(30, '\0'), 32},
      {"leading space stays", " A" + std::string(30, ' '), " A" + std::string(30, '\0'), 2},
      {"inner spaces stay", "A  B" + std::string(28, ' '), "A  B" + std::string(28, '\0'), 4},
      {"space before a NUL at the end", std::string(30, 'C') + " " + nul, std::string(30, 'C') + " " + nul,
       32},
  };
  for (const Case& c : kCases) {
    // The first, a middle and the last slot, so a wrong slot offset shows at either edge of the
    // names.
    for (int k : {0, 17, 31}) {
      std::memcpy(Name(k), c.stored.data(), 32);
      EXPECT_EQ(block.TrimOptionName(k), c.length) << c.what << ", name " << k;
      EXPECT_EQ(std::string(reinterpret_cast<char*>(Name(k)), 32), c.trimmed) << c.what << ", name " << k;
    }
  }
}

TEST_F(TextBlockTest, TrimmingTouchesOnlyItsOwnSlot) {
  std::memset(Name(4), 'Q', 32);
  // Spaces on both sides act as bait: a trim reaching beyond slot 4 would turn them into NULs.
  std::memset(Name(5), ' ', 32);
  std::memset(Name(3), ' ', 32);
  EXPECT_EQ(block.TrimOptionName(4), 32);
  EXPECT_EQ(Name(5)[0], ' ');
  EXPECT_EQ(Name(3)[31], ' ');
  // The 32-letter name is read up to the end of its slot, not into the next one.
  EXPECT_EQ(block.OptionName(4), std::string(32, 'Q'));
  // The last slot's neighbour is the zero gap: nothing past the names changes.
  std::memset(Name(31), ' ', 32);
  // A slot of nothing but spaces must stop the walk at its own first byte. Going on into slot 30
  // would clear that name's padding as well.
  EXPECT_EQ(block.TrimOptionName(31), 0);
  EXPECT_EQ(bytes[0x568], 'X');
}

TEST_F(TextBlockTest, DefaultNamesTrimToTheirTextLengths) {
  int longest = 0;
  for (int k = 0; k < 32; ++k) {
    const int length = block.TrimOptionName(k);
    EXPECT_EQ(length, k == 0 ? 14 : k == 1 ? 19 : 8) << "name " << k;
    // Once the padding is NUL, the reader ends at the text, so its size must match the length that
    // trimming returned.
    EXPECT_EQ(static_cast<int>(block.OptionName(k).size()), length) << "name " << k;
    longest = std::max(longest, length);
  }
  EXPECT_EQ(longest, 19);
  EXPECT_EQ(block.OptionName(0), "UNLIMITED AMMO");
  EXPECT_EQ(block.OptionName(31), "OPTION31");
}

// Texts without their NUL run on as the layout says, and never past the block.
TEST_F(TextBlockTest, UnterminatedTextsStopAtTheNextZeroGapOrTheBlockEnd) {
  // Filling all 72 bytes removes the title's NUL, and the reader goes on through 128 separator
  // bytes: 72 + 128 = 200.
  std::memset(bytes + menu::kTitleOffset, 'T', menu::kTitleSize);
  EXPECT_EQ(block.Title().size(), 200u);  // through the separator up to the gap at 0x158
  std::memset(bytes + menu::kCreditLinesOffset + 44 * 6, 'L', 44);
  // The last credit line ends where a separator starts, so it runs 128 bytes on to the zero gap at
  // 0x7A0.
  EXPECT_EQ(block.CreditLine(6).size(), 44u + 128u);
  std::memset(bytes + menu::kCreditLinesOffset + 44 * 2, 'L', 44);
  EXPECT_EQ(block.CreditLine(2).size(), 44u + 40u);  // runs on through line 3 up to its NUL
  std::memset(bytes, 'Z', menu::kTextBlockSize);     // no zero byte anywhere
  EXPECT_EQ(block.Title().size(), static_cast<std::size_t>(menu::kTextBlockSize - menu::kTitleOffset));
  EXPECT_EQ(block.CreditLine(6).size(),
            static_cast<std::size_t>(menu::kTextBlockSize - menu::kCreditLinesOffset - 44 * 6));
  // Names are bounded by their slot and not by a NUL, so a block without zeros still yields 32
  // characters.
  EXPECT_EQ(block.OptionName(31).size(), 32u);
}

}  // namespace
