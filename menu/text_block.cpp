// text_block.cpp -- the default text block, written out byte for byte at its fixed offsets,
// and the accessors that read its fields in place.
#include "menu/text_block.h"

#include <algorithm>
#include <cstring>

namespace menu {

namespace {

// Byte runs the layout repeats.
#define TB_X16 "XXXXXXXXXXXXXXXX"
#define TB_SEPARATOR TB_X16 TB_X16 TB_X16 TB_X16 TB_X16 TB_X16 TB_X16 TB_X16
#define TB_ZERO4 "\0\0\0\0"
#define TB_ZERO8 TB_ZERO4 TB_ZERO4
#define TB_SPACE8 "        "
#define TB_SPACE24 TB_SPACE8 TB_SPACE8 TB_SPACE8
#define TB_SPACE64 TB_SPACE24 TB_SPACE24 TB_SPACE8 TB_SPACE8
#define TB_OPTION(number) "OPTION" number TB_SPACE24

// The whole block but its very last byte: the literal's own terminating NUL is that byte
// (the last byte of the final zero gap), which lets the array take the literal as it is.
// clang-format off
#define TB_DEFAULT_BYTES                                                             \
  /* 0x000 titleColour 0x00F0E030, 0x004 optionCount 5, little-endian */            \
  "\x30\xE0\xF0" "\0" "\x05" "\0\0\0"                                                \
  /* 0x008 */ TB_SEPARATOR /* 0x088 */ TB_ZERO8                                      \
  /* 0x090 title: 31 characters, 41 NULs */                                         \
  ">>  GRAVELTRAK SHOWDOWNS +5  <<" TB_ZERO8 TB_ZERO8 TB_ZERO8 TB_ZERO8 TB_ZERO8 "\0" \
  /* 0x0D8 */ TB_SEPARATOR /* 0x158 */ TB_ZERO8                                      \
  /* 0x160 optionNames: 32 slots of 32 bytes, space-padded */                       \
  "UNLIMITED AMMO" TB_SPACE8 TB_SPACE8 "  "                                          \
  "NO SPRITE COLLISION" TB_SPACE8 "     "                                          \
  TB_OPTION("02") TB_OPTION("03") TB_OPTION("04") TB_OPTION("05") TB_OPTION("06")    \
  TB_OPTION("07") TB_OPTION("08") TB_OPTION("09") TB_OPTION("10") TB_OPTION("11")    \
  TB_OPTION("12") TB_OPTION("13") TB_OPTION("14") TB_OPTION("15") TB_OPTION("16")    \
  TB_OPTION("17") TB_OPTION("18") TB_OPTION("19") TB_OPTION("20") TB_OPTION("21")    \
  TB_OPTION("22") TB_OPTION("23") TB_OPTION("24") TB_OPTION("25") TB_OPTION("26")    \
  TB_OPTION("27") TB_OPTION("28") TB_OPTION("29") TB_OPTION("30") TB_OPTION("31")    \
  /* 0x560 */ TB_ZERO8 /* 0x568 */ TB_SEPARATOR /* 0x5E8 */ TB_ZERO4                 \
  /* 0x5EC creditLines: 7 lines of 40 characters and 4 NULs */                      \
  "          >> INTRO CREDITS <<           " TB_ZERO4                                \
  " INTRO CODING ............ TALVERN/MIRQ " TB_ZERO4                                \
  " 2D FONT .................... OMBR/MIRQ " TB_ZERO4                                \
  " LOGO ..................... K.R.U./MIRQ " TB_ZERO4                                \
  " FC REPLAYER ............. TALVERN/MIRQ " TB_ZERO4                                \
  " MUZAK ........................... MIRQ " TB_ZERO4                                \
  "              PRESS SPACE               " TB_ZERO4                                \
  /* 0x720 */ TB_SEPARATOR /* 0x7A0 */ TB_ZERO8                                      \
  /* 0x7A8 scrollerText: 69 characters, the end marker 'r', 442 spaces */           \
  "HELLO WORLD FROM KESTRAN... IF U WANNA TO CONTACT US CHECK NET...    r"          \
  TB_SPACE64 TB_SPACE64 TB_SPACE64 TB_SPACE64 TB_SPACE64 TB_SPACE64 TB_SPACE24       \
  TB_SPACE8 TB_SPACE8 TB_SPACE8 TB_SPACE8 "  "                                       \
  /* 0x9A8 */ TB_ZERO8 /* 0x9B0 */ TB_SEPARATOR                                      \
  /* 0xA30 final gap, its last byte being the terminator */ TB_ZERO4 "\0\0\0"
// clang-format on

static_assert(sizeof(TB_DEFAULT_BYTES) == kTextBlockSize, "the default text block is 2616 bytes");

}  // namespace

// In WebAssembly the block is a data segment of its own whose name starts "__llvm": the module
// optimiser leaves such segments whole (they are read by tools outside the program, as this one
// is), where it would otherwise cut the runs of zeros out of it and split it at its zero gaps.
#if defined(__EMSCRIPTEN__)
#define TB_SECTION __attribute__((section("__llvm_intro_text_block")))
#else
#define TB_SECTION
#endif

alignas(16) TB_SECTION unsigned char textBlock[kTextBlockSize] = TB_DEFAULT_BYTES;

std::string_view TextBlock::TextAt(int offset, int limit) const {
  const char* start = reinterpret_cast<const char*>(bytes_) + offset;
  const std::size_t span = static_cast<std::size_t>(std::min(limit, kTextBlockSize - offset));
  const void* nul = std::memchr(start, 0, span);
  return std::string_view(start,
                          nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : span);
}

uint32_t TextBlock::ReadWord(int offset) const {
  const unsigned char* p = bytes_ + offset;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint32_t TextBlock::TitleColour() const { return ReadWord(kTitleColourOffset); }

int32_t TextBlock::OptionCount() const { return static_cast<int32_t>(ReadWord(kOptionCountOffset)); }

void TextBlock::StoreOptionCount(int32_t count) {
  const uint32_t value = static_cast<uint32_t>(count);
  for (int i = 0; i < 4; ++i) {
    bytes_[kOptionCountOffset + i] = static_cast<unsigned char>(value >> (8 * i));
  }
}

std::string_view TextBlock::Title() const { return TextAt(kTitleOffset, kTextBlockSize); }

std::string_view TextBlock::CreditLine(int k) const {
  return TextAt(kCreditLinesOffset + kCreditLineSize * k, kTextBlockSize);
}

std::string_view TextBlock::OptionName(int k) const {
  return TextAt(kOptionNamesOffset + kOptionNameSize * k, kOptionNameSize);
}

const char* TextBlock::ScrollerText() const {
  return reinterpret_cast<const char*>(bytes_) + kScrollerTextOffset;
}

int TextBlock::TrimOptionName(int k) {
  unsigned char* name = bytes_ + kOptionNamesOffset + kOptionNameSize * k;
  int length = kOptionNameSize;
  while (length > 0 && name[length - 1] == ' ') name[--length] = 0;
  return length;
}

}  // namespace menu
