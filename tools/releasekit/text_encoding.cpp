// text_encoding.cpp -- UTF-8 validation, and what a file that fails it most likely is.
#include "tools/releasekit/text_encoding.h"

#include <cstdint>
#include <cstdio>

namespace tools {
namespace {

// The top two bits must be 10, which is the range 0x80 to 0xBF.
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// UTF-16 without a byte-order mark: ASCII text in it has a NUL in every other byte.
bool LooksUtf16(const std::string& bytes, bool* littleEndian) {
  std::size_t even = 0, odd = 0;
  const std::size_t pairs = bytes.size() / 2;
  if (pairs < 2) return false;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    even += bytes[i] == '\0';
    odd += bytes[i + 1] == '\0';
  }
  *littleEndian = odd >= even;
  // One half of the pairs must be mostly NUL and the other nearly free of it: of 16 pairs, at
  // least 9 NULs on one side and at most 1 on the other.
  return (odd > pairs / 2 && even < pairs / 8) || (even > pairs / 2 && odd < pairs / 8);
}

}  // namespace

int Utf8SequenceLength(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(at);
  if (c < 0x80) return 1;
  int length = 0;
  uint32_t value = 0;
  // The lead byte sets the length and gives its low bits. 0x80 to 0xBF only continue a sequence,
  // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and up would pass U+10FFFF, so all of
  // these fall through to 0.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    value = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    value = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; this also keeps the loop below inside
  // the string.
  if (at + static_cast<std::size_t>(length) > text.size()) return 0;
  for (int k = 1; k < length; ++k) {
    if (!Continuation(byte(at + k))) return 0;
    // Each continuation byte adds six bits: C3 89 gives 3, then 3 << 6 | 9 = 0xC9, which is É.
    value = value << 6 | (byte(at + k) & 0x3F);
  }
  // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
  if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    // E0 80 AF ends here because it decodes to 0x2F, and ED A0 80 because it decodes to 0xD800.
    return 0;
  }
  return length;
}

std::string NameCharacter(const std::string& text, std::size_t at, int* length) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  // An invalid byte counts as length 1, so a caller that steps by the length moves on in every
  // case.
  const int sequence = Utf8SequenceLength(text, at);
  *length = sequence > 0 ? sequence : 1;
  if (c >= 0x20 && c < 0x7F) return "'" + std::string(1, static_cast<char>(c)) + "'";
  if (sequence > 1) return "'" + text.substr(at, static_cast<std::size_t>(sequence)) + "'";
  char name[8];
  // Control characters are valid one-byte sequences but come here too: a tab is named \x09.
  std::snprintf(name, sizeof name, "\\x%02X", c);
  return name;
}

bool DecodeReleaseText(const std::string& bytes, std::string* text, std::string* why, int* line) {
  *line = 1;
  const auto starts = [&bytes](const char* mark, std::size_t length) {
    // The length is passed along because some marks contain NULs; a file shorter than the mark
    // does not match.
    return bytes.compare(0, length, mark, length) == 0;
  };
  // UTF-32 has to be tested before UTF-16: its little-endian mark FF FE 00 00 begins with the
  // UTF-16 mark FF FE.
  if (starts("\xFF\xFE\0\0", 4) || starts("\0\0\xFE\xFF", 4)) {
    *why = "the file is UTF-32 (it starts with a UTF-32 byte-order mark); save it as UTF-8";
    return false;
  }
  bool littleEndian = true;
  if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2) || LooksUtf16(bytes, &littleEndian)) {
    const bool marked = starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2);
    // A mark decides the byte order; the guess from the NULs counts only without one.
    if (marked) littleEndian = starts("\xFF\xFE", 2);
    *why = std::string("the file is UTF-16") + (littleEndian ? " little-endian" : " big-endian") +
           (marked ? " (it starts with a UTF-16 byte-order mark)" : " (every other byte is NUL)") +
           ", as some editors save \"Unicode\"; save it as UTF-8";
    return false;
  }
  const std::size_t start = starts("\xEF\xBB\xBF", 3) ? 3 : 0;
  for (std::size_t i = start; i < bytes.size();) {
    // Counted before the byte is checked, so the line is right when the loop stops at a bad byte
    // further on.
    if (bytes[i] == '\n') ++*line;
    const int length = Utf8SequenceLength(bytes, i);
    if (length == 0) {
      // For 0xE9 the message also shows the letter: 0xC0 | 3 and 0x80 | 0x29 make C3 A9, which is
      // é. Bytes below 0xA0 are given by number only.
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", c);
      // Latin-1's upper half is U+00A0..U+00FF: two bytes of UTF-8.
      const std::string latin1 =
          c >= 0xA0 ? std::string{static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))}
                    : std::string();
      *why = std::string("the file is not UTF-8: byte ") + byte +
             (latin1.empty() ? "" : " ('" + latin1 + "' in Latin-1)") +
             " is no UTF-8 character; it looks like Latin-1 or Windows-1252: save the file as UTF-8";
      return false;
    }
    i += static_cast<std::size_t>(length);
  }
  *text = bytes.substr(start);
  return true;
}

}  // namespace tools
