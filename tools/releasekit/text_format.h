// text_format.h -- the text block as a readable text file: parsing it, checking it against the
// block's field sizes and the fonts that draw each field, writing it back out, and turning it
// into the block's canonical 2616 bytes.
//
// The format, one field a line, '#' starting a comment line:
//   colour   #F0E030              the title colour as red, green, blue
//   title    ">> MY RELEASE +3 <<"
//   option   "INFINITE LIVES"     one line per shown option, in menu order
//   hidden   "OPTION05"           names kept in the block but not shown
//   heading  / credit (x5) / prompt   the seven lines of the credits page
//   scroller "TEXT..."            several scroller lines are joined
//   logo / signature / font8 / font12 / font16 / balls / song FILE
//                                 the release's own pictures and song (left out: the program's)
//   ring     "TEXT"               the rotating ring's text (left out: the program's)
//   start    "trainer.exe" "--game" "skybound.exe"
//                                 the program that takes over when the show ends through its
//                                 pages (a file in the showing program's folder, or for the
//                                 web page an http:/https: address), then its fixed arguments;
//                                 it gets the choices as its last argument (left out: none)
// The file is UTF-8 (a byte-order mark is skipped, CRLF line ends are accepted).
// A value in double quotes keeps its spaces and takes the escapes \" \\ \xNN; an unquoted value
// is the rest of the line after the key, its trailing spaces dropped.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "menu/text_block.h"

namespace tools {

using Block = std::array<uint8_t, menu::kTextBlockSize>;

constexpr int kMaxTitleLength = menu::kTitleSize - 1;            // 71: one NUL must follow
constexpr int kMaxCreditLength = menu::kCreditLineSize - 1;      // 43
constexpr int kMaxNameLength = menu::kOptionNameSize;            // 32: names are space-padded
constexpr int kMaxScrollerLength = menu::kScrollerTextSize - 1;  // 511: the end marker follows
constexpr int kMaxOptions = 31;
constexpr int kCreditCount = 5;

struct Problem {
  int line;  // 1-based; 0 for the file as a whole
  bool error;
  std::string message;
  bool note = false;  // neither error nor warning: something worth knowing (a song's length)
};

// The ring's text: at most this many characters of the 16-px font, padded with spaces.
constexpr int kRingLength = 31;

// The release lines that name a picture, in the order of app::kReleasePictureSlots.
constexpr int kPictureKeyCount = 6;
extern const char* const kPictureKeys[kPictureKeyCount];

// A text value and the line it came from.
struct Field {
  std::string text;
  int line = 0;
};

struct TextDocument {
  uint32_t rgb = 0;
  int colourLine = 0;
  Field title;
  std::vector<Field> options;
  std::vector<Field> hidden;
  Field heading;
  std::vector<Field> credits;
  Field prompt;
  Field scroller;  // joined from every scroller line; line is the first one's
  // The release's files, as written (relative to the release file's folder), and the ring's
  // text; line 0: left out, the program's own.
  Field pictures[kPictureKeyCount];  // by kPictureKeys
  Field song;
  Field ring;
  // The start line's words, program (or address) first; startLine 0: no start line.
  std::vector<std::string> start;
  int startLine = 0;
};

// Parses `content`; syntax problems (unknown key, bad quoting, bad colour, a field given twice
// or missing, an option after the hidden names) are appended to `problems`. Returns false when
// any of them is an error.
bool ParseText(const std::string& content, TextDocument* doc, std::vector<Problem>* problems);

// The checks on the values: sizes and counts (errors), the scroller's end marker and NULs
// (errors), and every character the drawing font lacks (warnings). Problems come in line order.
void CheckText(const TextDocument& doc, std::vector<Problem>* problems);

// Parse and check in one go; false when any problem is an error.
bool ParseAndCheck(const std::string& content, TextDocument* doc, std::vector<Problem>* problems);

// A value as the file writes it: in double quotes, with \" and \\ for a quote and a backslash
// and \xNN for every byte outside printable ASCII (UTF-8 included), so that any bytes read back
// as themselves and the line holds no control byte an editor could change.
std::string QuoteValue(const std::string& text);

// "FILE:LINE: error: message" lines, one a problem.
std::string FormatProblems(const std::string& file, const std::vector<Problem>& problems);

// The canonical block of a checked document: texts NUL-filled, names space-padded, the
// scroller ended by its marker and filled with spaces, separators and gaps as laid out.
Block BuildBlock(const TextDocument& doc);

// The text file of a block, read as the show reads it (the count masked to five bits, each
// text to its first NUL or the end of its field). Notes about what the show would make of odd
// bytes go into `notes` (one line each) and, as comments, into the file.
std::string DumpText(const Block& block, std::vector<std::string>* notes);

// The start line for `words`, ended by a newline ("start \"a.exe\" \"-x\"\n").
std::string StartLineText(const std::vector<std::string>& words);

// The start line of a pack's start entry (data/start_entry.h), as StartLineText; empty when
// the entry is empty or breaks a rule.
std::string StartLineOfEntry(const std::vector<uint8_t>& entry);

// The start line of a pack's start entry with the comment a dump puts above it; empty as
// StartLineOfEntry.
std::string DumpStartLines(const std::vector<uint8_t>& entry);

// True when the block's five separators are in place.
bool HasSeparators(const uint8_t* block);

}  // namespace tools
