// text_block.h -- the fixed-layout block of texts (menu title and colour, option count and
// names, credit lines, scroller text), kept in the program's initialised data so that it can
// be rewritten in place in the built program without rebuilding it.
#pragma once

#include <cstdint>
#include <string_view>

namespace menu {

constexpr int kTextBlockSize = 2616;

// Field offsets and sizes; the separators ('X' x 128) and zero gaps between them are never read.
constexpr int kTitleColourOffset = 0x000;
constexpr int kOptionCountOffset = 0x004;
constexpr int kTitleOffset = 0x090;
constexpr int kTitleSize = 72;
constexpr int kOptionNamesOffset = 0x160;
constexpr int kOptionNameSize = 32;
constexpr int kOptionNameSlots = 32;
constexpr int kCreditLinesOffset = 0x5EC;
constexpr int kCreditLineSize = 44;
constexpr int kCreditLineCount = 7;
constexpr int kScrollerTextOffset = 0x7A8;
constexpr int kScrollerTextSize = 512;
constexpr int kSeparatorSize = 128;
constexpr int kSeparatorOffsets[] = {0x008, 0x0D8, 0x568, 0x720, 0x9B0};

// The program's own block. The release kit finds it by its separators in the program file and
// rewrites it there, so it stays one plain array in initialised data. It is not const, so that no
// compiler folds a read of it into the code: what the file holds is what the program reads.
// Nothing writes it while the program runs; each show works on its own copy.
extern unsigned char textBlock[kTextBlockSize];

// The program's own block, read-only: what a show uses unless it is handed another.
inline const unsigned char* ProgramTextBlock() { return textBlock; }

// The fields of a block of kTextBlockSize bytes, read and written in place.
class TextBlock {
 public:
  explicit TextBlock(unsigned char* bytes) : bytes_(bytes) {}

  // 0x00RRGGBB; the top byte is not used.
  uint32_t TitleColour() const;
  // The stored count, as stored (unmasked).
  int32_t OptionCount() const;
  void StoreOptionCount(int32_t count);

  // Texts read in place. Each ends at its first NUL, or at the end of the block when a
  // rewritten block lacks one, so no reader ever leaves the block.
  std::string_view Title() const;
  std::string_view CreditLine(int k) const;
  // Name k up to its first NUL and at most its 32-byte slot.
  std::string_view OptionName(int k) const;
  // The scroller text from its first byte; its readers stop at the first NUL or lowercase 'r'.
  // In a rewritten block without either, the zero gaps after the field end it;
  // ScrollerTextLimit is the number of bytes from its start to the end of the block.
  const char* ScrollerText() const;
  static constexpr int ScrollerTextLimit() { return kTextBlockSize - kScrollerTextOffset; }

  // Replaces the trailing spaces of name k by NULs and returns the length that remains (a NUL
  // counts as a non-space, so a NUL-padded name keeps length 32). Touches only name k's slot.
  int TrimOptionName(int k);

 private:
  // A text starting at `offset` up to its first NUL, never past `limit` bytes nor the block.
  std::string_view TextAt(int offset, int limit) const;
  // The block's numbers are little-endian whatever the machine.
  uint32_t ReadWord(int offset) const;

  unsigned char* bytes_;
};

}  // namespace menu
