// text_format.cpp -- parser, checker and writer of the text block's readable form, and the
// canonical bytes the block gets from it.
#include "tools/releasekit/text_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/start_entry.h"
#include "gfx/glyphs.h"
#include "tools/releasekit/text_encoding.h"

namespace tools {
namespace {

// BuildBlock fills the separators with this byte and HasSeparators looks for it, so the two must
// agree.
constexpr char kSeparatorByte = 'X';
// Ends the scroller inside its field: BuildBlock appends it, DumpText stops at it, and CheckText
// refuses it within the typed text.
constexpr char kScrollerMarker = 'r';

}  // namespace

// The order matters: FileField uses the position of a key here as the index into the document's
// pictures.
const char* const kPictureKeys[kPictureKeyCount] = {"logo",   "signature", "font8",
                                                    "font12", "font16",    "balls"};

// The counterpart of ParseQuoted: what is written here reads back to the same bytes. Anything
// outside printable ASCII is escaped byte by byte, so É becomes \xC3\x89. The loop variable is
// unsigned so that such a byte prints as two hex digits and not as a sign-extended number.
std::string QuoteValue(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    }
  }
  return out + "\"";
}

namespace {

// Returns -1 for anything that is no hex digit; callers test for that before they use the value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A quoted text starting at rest[*at] (the opening quote): its escapes read, *at left after the
// closing quote.
bool ParseQuoted(const std::string& rest, std::size_t* at, std::string* value, std::string* error) {
  // Characters are appended to the value, not assigned, so the caller passes in an empty string.
  // On failure *at keeps its old position, but the value may already hold part of the text.
  std::size_t i = *at + 1;
  for (;;) {
    if (i >= rest.size()) {
      *error = "no closing quote";
      return false;
    }
    const char c = rest[i++];
    if (c == '"') break;
    if (c != '\\') {
      *value += c;
      continue;
    }
    // A backslash as the last character has nothing to escape, and the quote is still open, so it
    // gets the same message.
    if (i >= rest.size()) {
      *error = "no closing quote";
      return false;
    }
    const char e = rest[i++];
    if (e == '"' || e == '\\') {
      *value += e;
    } else if (e == 'x' && i + 1 < rest.size() && HexDigit(rest[i]) >= 0 && HexDigit(rest[i + 1]) >= 0) {
      *value += static_cast<char>(HexDigit(rest[i]) * 16 + HexDigit(rest[i + 1]));
      // An \x escape takes exactly two digits: \x414 is the letter A followed by the character 4.
      i += 2;
    } else {
      *error = "unknown escape \\" + std::string(1, e) + " (use \\\" \\\\ or \\xNN)";
      return false;
    }
  }
  *at = i;
  return true;
}

// The value after a key: quoted (escapes, spaces kept) or the rest of the line.
bool ParseValue(const std::string& rest, std::string* value, std::string* error) {
  value->clear();
  // Without an opening quote the value is taken as typed: backslashes and later quotes are
  // ordinary characters, and only trailing blanks are dropped. An empty rest gives an empty value
  // and is no error here.
  if (rest.empty() || rest[0] != '"') {
    std::size_t end = rest.size();
    while (end > 0 && IsBlank(rest[end - 1])) --end;
    *value = rest.substr(0, end);
    return true;
  }
  std::size_t i = 0;
  if (!ParseQuoted(rest, &i, value, error)) return false;
  while (i < rest.size() && IsBlank(rest[i])) ++i;
  // Blanks may follow the closing quote, but nothing else may, not even a # remark.
  if (i != rest.size()) {
    *error = "text after the closing quote";
    return false;
  }
  return true;
}

// Words parted by blanks, each quoted (as a value) or bare (up to the next blank).
bool ParseWords(const std::string& rest, std::vector<std::string>* words, std::string* error) {
  words->clear();
  std::size_t i = 0;
  for (;;) {
    while (i < rest.size() && IsBlank(rest[i])) ++i;
    // The only successful way out; a line without words leaves an empty list and is no error at
    // this level.
    if (i == rest.size()) return true;
    std::string word;
    if (rest[i] == '"') {
      if (!ParseQuoted(rest, &i, &word, error)) return false;
      // Refuses "a""b" and "a"b, which could be meant as one word or as two.
      if (i < rest.size() && !IsBlank(rest[i])) {
        *error = "text right after a closing quote (part the words with a space)";
        return false;
      }
    } else {
      while (i < rest.size() && !IsBlank(rest[i])) {
        if (rest[i] == '"') {
          *error = "a quote inside a word (quote the whole word)";
          return false;
        }
        word += rest[i++];
      }
    }
    // A quoted empty word "" is kept as a word of its own.
    words->push_back(word);
  }
}

bool ParseColour(const std::string& value, uint32_t* rgb) {
  // Exactly # and six digits are taken; on any failure *rgb is left as it was.
  if (value.size() != 7 || value[0] != '#') return false;
  uint32_t result = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    const int digit = HexDigit(value[i]);
    if (digit < 0) return false;
    // Red ends up in the highest of the three bytes: #FF8000 becomes 0xFF8000. BuildBlock relies
    // on that order.
    result = result << 4 | static_cast<uint32_t>(digit);
  }
  *rgb = result;
  return true;
}

void Add(std::vector<Problem>* problems, int line, bool error, const std::string& message) {
  problems->push_back({line, error, message});
}

// The field of a line that names a file, or null for any other key.
Field* FileField(const std::string& key, TextDocument* doc) {
  for (int k = 0; k < kPictureKeyCount; ++k) {
    // The result points into the document, so ParseText fills the field straight through it.
    if (key == kPictureKeys[k]) return &doc->pictures[k];
  }
  return key == "song" ? &doc->song : nullptr;
}

// Picks the character set, the font's name and the advice on capitals in CheckGlyphs.
enum class Font { kMenu, kScroller, kRing };

// What a font makes of the characters of one field: one warning naming every character it
// lacks (each once, in the order typed), and the scroller's heart.
void CheckGlyphs(const Field& field, const std::string& what, Font font, std::vector<Problem>* problems) {
  const bool menuFont = font == Font::kMenu;
  const char* charset = menuFont                  ? gfx::Font12Charset
                        : font == Font::kScroller ? gfx::Font8Charset
                                                  : gfx::Font16Charset;
  const char* fontName = menuFont                  ? "the 12-px menu font"
                         : font == Font::kScroller ? "the 8-px scroller font"
                                                   : "the 16-px ring font";
  // Remembers characters by their printed name, so a multi-byte character is one entry and a
  // repeated one is reported once.
  std::vector<std::string> seen;
  std::string lacked;
  int lackedCount = 0;
  bool lowerCase = false;
  for (std::size_t at = 0; at < field.text.size();) {
    const char c = field.text[at];
    int length = 1;
    const std::string name = NameCharacter(field.text, at, &length);
    at += static_cast<std::size_t>(length);
    if (c == ' ' || std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
    seen.push_back(name);
    if (c == '\0' || (font == Font::kScroller && c == kScrollerMarker)) continue;  // errors of their own
    // Only a one-byte character can have a cell. A longer UTF-8 sequence is lacking in every one
    // of these fonts, since the show draws byte by byte.
    if (length == 1 && gfx::FindGlyphCell(charset, c) >= 0) {
      if (font == Font::kScroller && c == '@') {
        Add(problems, field.line, false, "'@' in " + what + " draws as a heart in " + std::string(fontName));
      }
      continue;
    }
    // The counter is raised after the test, so the comma goes before the second and later
    // characters only.
    lacked += (lackedCount++ ? ", " : "") + name;
    if (length > 1) lacked += " (" + std::to_string(length) + " bytes)";
    // Only lower-case letters that the font lacks bring up the advice to type capitals.
    lowerCase = lowerCase || (c >= 'a' && c <= 'z');
  }
  if (lackedCount == 0) return;
  std::string message = what + ": " + fontName + " lacks " + lacked + " and draws each byte as an empty cell";
  if (lowerCase) {
    message += menuFont ? " (menu text is typed in capitals and drawn in the font's lower-case forms)"
               : font == Font::kScroller ? " (the scroller is typed in capitals)"
                                         : " (type capitals)";
  }
  Add(problems, field.line, false, message);
}

void CheckLength(const Field& field, const std::string& what, std::size_t limit, const char* why,
                 std::vector<Problem>* problems) {
  // The size is in bytes, as in the block: an É uses up two of the limit.
  if (field.text.size() > limit) {
    Add(problems, field.line, true,
        what + " is " + std::to_string(field.text.size()) + " characters; at most " + std::to_string(limit) +
            " fit" + why);
  }
}

void CheckNoNul(const Field& field, const std::string& what, const char* consequence,
                std::vector<Problem>* problems) {
  // Only the first NUL is reported, at its position counted from 1.
  const std::size_t at = field.text.find('\0');
  if (at != std::string::npos) {
    Add(problems, field.line, true,
        "NUL (\\x00) at character " + std::to_string(at + 1) + " of " + what + consequence);
  }
}

void PutText(Block* block, int offset, const std::string& text) {
  // Copies the text alone, with no terminator and no test against the field's size. Callers cut or
  // pad the text first, and a closing NUL comes from the zeroed block.
  std::copy(text.begin(), text.end(), block->begin() + offset);
}

std::string TextAt(const Block& block, int offset, int size) {
  const char* start = reinterpret_cast<const char*>(block.data()) + offset;
  const void* nul = std::memchr(start, 0, static_cast<std::size_t>(size));
  // A field without a NUL is returned at its full size; DumpText uses that to tell that the title
  // has no terminator.
  return std::string(start, nul ? static_cast<const char*>(nul) - start : size);
}

}  // namespace

// The block must reach past the last separator, as each of their bytes is read until one differs.
bool HasSeparators(const uint8_t* block) {
  for (int offset : menu::kSeparatorOffsets) {
    for (int i = 0; i < menu::kSeparatorSize; ++i) {
      if (block[offset + i] != kSeparatorByte) return false;
    }
  }
  return true;
}

bool ParseText(const std::string& bytes, TextDocument* doc, std::vector<Problem>* problems) {
  *doc = TextDocument();
  // The problem list is added to, not cleared, so this mark tells the problems of this call from
  // the caller's earlier ones.
  const std::size_t before = problems->size();
  std::string content, why;
  int badLine = 0;
  if (!DecodeReleaseText(bytes, &content, &why, &badLine)) {
    // Text in another encoding cannot be split into lines sensibly, so this is the one error that
    // ends parsing at once. The document stays empty.
    Add(problems, badLine, true, why);
    return false;
  }
  int line = 0;
  bool sawHidden = false;
  int names = 0;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    // The last line may lack its newline; start then lands past the end and the loop stops.
    if (end == std::string::npos) end = content.size();
    std::string text = content.substr(start, end - start);
    start = end + 1;
    ++line;
    // Drops the carriage return of a CRLF line end, which would otherwise become part of a bare
    // value.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    // A # starts a remark only as the first character after the blanks: title A # B has the value
    // A # B.
    if (i == text.size() || text[i] == '#') continue;
    std::size_t keyEnd = i;
    while (keyEnd < text.size() && !IsBlank(text[keyEnd])) ++keyEnd;
    const std::string key = text.substr(i, keyEnd - i);
    while (keyEnd < text.size() && IsBlank(text[keyEnd])) ++keyEnd;
    std::string value, error;
    // The start line is a list of words, read on its own below.
    if (key != "start" && !ParseValue(text.substr(keyEnd), &value, &error)) {
      // A line with a bad value is dropped and parsing goes on, so one run reports the errors of
      // the whole file.
      Add(problems, line, true, key + ": " + error);
      continue;
    }
    // Stores the value of a key that may appear once. Lines count from 1, so a field whose line is
    // 0 has not been set. The first value stays when a second line turns up.
    auto once = [&](Field* field, const char* what) {
      if (field->line != 0) {
        Add(problems, line, true,
            std::string("a second ") + what + " line (the first is line " + std::to_string(field->line) +
                ")");
        return;
      }
      field->text = value;
      field->line = line;
    };
    if (key == "colour" || key == "color") {
      if (doc->colourLine != 0) {
        Add(problems, line, true,
            "a second colour line (the first is line " + std::to_string(doc->colourLine) + ")");
      } else if (!ParseColour(value, &doc->rgb)) {
        Add(problems, line, true, "bad colour \"" + value + "\": write red, green and blue as #RRGGBB");
        // A bad colour still counts as the colour line; without this the end of the file would
        // also report that there is none.
        doc->colourLine = line;
      } else {
        doc->colourLine = line;
      }
    } else if (key == "title") {
      once(&doc->title, "title");
    } else if (key == "option" || key == "hidden") {
      const bool shown = key == "option";
      // Shown and hidden names share one row of slots, and the menu shows the first ones by count.
      // A shown option after a hidden one could not keep its place.
      if (shown && sawHidden) {
        Add(problems, line, true, "option after the hidden names: the shown options come first");
        continue;
      }
      sawHidden |= !shown;
      // Counts refused names too, so the number in the message is the name's position in the file.
      ++names;
      if (names > menu::kOptionNameSlots) {
        Add(problems, line, true,
            "name " + std::to_string(names) + ": the block holds " + std::to_string(menu::kOptionNameSlots) +
                " names");
        continue;
      }
      // The show uses only the low five bits of the count, as DumpText reads it: 32 & 31 is 0, an
      // empty menu.
      if (shown && static_cast<int>(doc->options.size()) == kMaxOptions) {
        Add(problems, line, true,
            "option " + std::to_string(kMaxOptions + 1) + ": the menu shows at most " +
                std::to_string(kMaxOptions) + " options (a count of 32 shows none)");
        continue;
      }
      (shown ? doc->options : doc->hidden).push_back({value, line});
    } else if (key == "heading") {
      once(&doc->heading, "heading");
    } else if (key == "credit") {
      if (static_cast<int>(doc->credits.size()) == kCreditCount) {
        Add(problems, line, true,
            "a sixth credit line: the credits page has five between heading and prompt");
        continue;
      }
      doc->credits.push_back({value, line});
    } else if (key == "prompt") {
      once(&doc->prompt, "prompt");
    } else if (key == "scroller") {
      // Lines are joined with nothing between them, so a space at a join has to be typed inside
      // quotes: a bare value loses its trailing blanks. The field keeps the number of the first
      // line, and later messages about the scroller point there.
      if (doc->scroller.line == 0) doc->scroller.line = line;
      doc->scroller.text += value;
    } else if (Field* file = FileField(key, doc)) {
      if (value.empty()) {
        Add(problems, line, true, key + ": no file named (leave the line out to keep the program's own)");
        continue;
      }
      once(file, key.c_str());
    } else if (key == "ring") {
      once(&doc->ring, "ring");
    } else if (key == "start") {
      // Tested before ParseWords runs, because that clears the list and would lose the words of
      // the first start line.
      if (doc->startLine != 0) {
        Add(problems, line, true,
            "a second start line (the first is line " + std::to_string(doc->startLine) + ")");
        continue;
      }
      if (!ParseWords(text.substr(keyEnd), &doc->start, &error)) {
        Add(problems, line, true, key + ": " + error);
        continue;
      }
      // Set only once the words have been read: CheckText looks at them only when this is not 0,
      // so words left over from a failed line are ignored.
      doc->startLine = line;
    } else {
      Add(problems, line, true,
          "unknown key '" + key +
              "' (colour, title, option, hidden, heading, credit, prompt, scroller, logo, signature, font8, "
              "font12, font16, balls, song, ring, start)");
    }
  }
  // What is missing is reported at the end of the file.
  const int last = std::max(line, 1);
  if (doc->colourLine == 0) Add(problems, last, true, "no colour line (#RRGGBB)");
  if (doc->title.line == 0) Add(problems, last, true, "no title line");
  if (doc->heading.line == 0) Add(problems, last, true, "no heading line");
  if (static_cast<int>(doc->credits.size()) < kCreditCount) {
    Add(problems, last, true,
        std::to_string(doc->credits.size()) +
            " credit lines: the credits page has five between heading and prompt");
  }
  if (doc->prompt.line == 0) Add(problems, last, true, "no prompt line");
  if (doc->scroller.line == 0) Add(problems, last, true, "no scroller line");
  // Only errors among the problems added by this call make it fail; warnings and earlier problems
  // do not.
  for (std::size_t i = before; i < problems->size(); ++i) {
    if ((*problems)[i].error) return false;
  }
  return true;
}

void CheckText(const TextDocument& doc, std::vector<Problem>* problems) {
  // Gathered apart from the caller's list so that the sort below reorders only what this call
  // found.
  std::vector<Problem> found;
  const char* kEndsIt = "; the show stops the text there";
  CheckLength(doc.title, "the title", kMaxTitleLength, " (a NUL must end it within its 72 bytes)", &found);
  CheckNoNul(doc.title, "the title", kEndsIt, &found);
  CheckGlyphs(doc.title, "the title", Font::kMenu, &found);

  std::size_t longestShown = 0;
  // Shown options come first in this loop, so longestShown is final before the first hidden name
  // is compared with it.
  for (std::size_t k = 0; k < doc.options.size() + doc.hidden.size(); ++k) {
    const bool shown = k < doc.options.size();
    // Hidden names carry on the numbering: with 3 options, k = 3 is the first hidden one and is
    // called "hidden name 4", its slot counted from 1.
    const Field& name = shown ? doc.options[k] : doc.hidden[k - doc.options.size()];
    const std::string what = (shown ? "option " : "hidden name ") + std::to_string(k + 1);
    CheckLength(name, what, kMaxNameLength, " (a longer name runs into the next one)", &found);
    CheckNoNul(name, what,
               "; names are padded with spaces, and a NUL widens the dotted leaders of every option", &found);
    CheckGlyphs(name, what, Font::kMenu, &found);
    // Names are padded with spaces in the block, so trailing ones do not count towards the width.
    std::size_t length = name.text.size();
    while (length > 0 && name.text[length - 1] == ' ') --length;
    if (shown) {
      longestShown = std::max(longestShown, length);
    } else if (length > longestShown && length <= static_cast<std::size_t>(kMaxNameLength)) {
      // A name over the limit already has its error from CheckLength and gets no warning on top.
      found.push_back({name.line, false,
                       what + " is " + std::to_string(length) +
                           " characters, longer than every shown option (" + std::to_string(longestShown) +
                           "): hidden names still count, so it widens the dotted leaders of every option"});
    }
  }

  // Laid out as the block stores the page: heading at 0, credits at 1 to 5, prompt at 6. Places
  // without a credit stay null.
  const Field* lines[] = {&doc.heading, nullptr, nullptr, nullptr, nullptr, nullptr, &doc.prompt};
  for (std::size_t k = 0; k < doc.credits.size() && k < 5; ++k) lines[k + 1] = &doc.credits[k];
  for (int k = 0; k < menu::kCreditLineCount; ++k) {
    // Lines missing from the file are skipped, as ParseText has already reported them.
    if (!lines[k] || lines[k]->line == 0) continue;
    const std::string what = k == 0 ? "the heading" : k == 6 ? "the prompt" : "credit " + std::to_string(k);
    CheckLength(*lines[k], what, kMaxCreditLength, " (a NUL must end it within its 44 bytes)", &found);
    CheckNoNul(*lines[k], what, kEndsIt, &found);
    CheckGlyphs(*lines[k], what, Font::kMenu, &found);
  }

  if (doc.scroller.line != 0) {
    CheckLength(doc.scroller, "the scroller", kMaxScrollerLength, " (its end marker takes the last byte)",
                &found);
    CheckNoNul(doc.scroller, "the scroller", kEndsIt, &found);
    // The marker would end the text at its first appearance, so even one is an error and not
    // merely a missing glyph.
    const std::size_t r = doc.scroller.text.find(kScrollerMarker);
    if (r != std::string::npos) {
      found.push_back({doc.scroller.line, true,
                       "lower-case 'r' at character " + std::to_string(r + 1) +
                           " of the scroller ends the text there; type capitals"});
    }
    CheckGlyphs(doc.scroller, "the scroller", Font::kScroller, &found);
  }
  if (doc.ring.line != 0) {
    CheckLength(doc.ring, "the ring text", kRingLength,
                " (the ring shows it twice round, padded with spaces)", &found);
    CheckGlyphs(doc.ring, "the ring text", Font::kRing, &found);
  }
  if (doc.startLine != 0) {
    const std::string problem = data::StartLineProblem(doc.start);
    // The first word is looked at only when StartLineProblem has no complaint about the words.
    if (!problem.empty()) {
      found.push_back({doc.startLine, true, "start: " + problem});
    } else if (data::IsWebAddress(doc.start[0])) {
      found.push_back({doc.startLine, false,
                       "start: only the web page follows an address; intro and intro.exe say so in one "
                       "line and end"});
    }
    // Measures the entry as it is stored, not the line as typed; quotes and escapes in the file do
    // not decide the size.
    const std::size_t bytes = data::WriteStartEntry(doc.start).size();
    if (bytes > data::kMaxStartBytes) {
      found.push_back({doc.startLine, true,
                       "start: the line takes " + std::to_string(bytes) + " bytes in the release; at most " +
                           std::to_string(data::kMaxStartBytes) + " fit"});
    }
  }
  // A stable sort: problems on the same line keep the order in which the checks found them.
  std::stable_sort(found.begin(), found.end(),
                   [](const Problem& a, const Problem& b) { return a.line < b.line; });
  problems->insert(problems->end(), found.begin(), found.end());
}

bool ParseAndCheck(const std::string& content, TextDocument* doc, std::vector<Problem>* problems) {
  const std::size_t before = problems->size();
  ParseText(content, doc, problems);
  // Runs even when parsing failed, so errors of form and of content come out together. It works on
  // whatever fields were filled.
  CheckText(*doc, problems);
  // Merges the findings of both steps by line, without touching what the caller had in the list
  // before.
  std::stable_sort(problems->begin() + static_cast<std::ptrdiff_t>(before), problems->end(),
                   [](const Problem& a, const Problem& b) { return a.line < b.line; });
  for (std::size_t i = before; i < problems->size(); ++i) {
    if ((*problems)[i].error) return false;
  }
  return true;
}

std::string FormatProblems(const std::string& file, const std::vector<Problem>& problems) {
  std::string out;
  for (const Problem& p : problems) {
    // The usual compiler form, file:line: severity: message, one problem to a line. An error is
    // labelled as such even if it is also marked as a note.
    out += file + ":" + std::to_string(p.line) + ": " +
           (p.error  ? "error: "
            : p.note ? "note: "
                     : "warning: ") +
           p.message + "\n";
  }
  return out;
}

Block BuildBlock(const TextDocument& doc) {
  // Starting from zeros matters: the NULs after the title and credit lines, the top byte of the
  // colour and the upper bytes of the option count are not written below.
  Block block{};
  // The colour is stored lowest byte first: #FF8000 becomes 00 80 FF.
  block[menu::kTitleColourOffset + 0] = static_cast<uint8_t>(doc.rgb);
  block[menu::kTitleColourOffset + 1] = static_cast<uint8_t>(doc.rgb >> 8);
  block[menu::kTitleColourOffset + 2] = static_cast<uint8_t>(doc.rgb >> 16);
  block[menu::kOptionCountOffset] = static_cast<uint8_t>(doc.options.size());
  for (int offset : menu::kSeparatorOffsets)
    std::fill_n(block.begin() + offset, menu::kSeparatorSize, kSeparatorByte);
  // Cut to the limit even if CheckText was not run, so the title cannot reach the last byte of its
  // field and a NUL remains there.
  PutText(&block, menu::kTitleOffset, doc.title.text.substr(0, kMaxTitleLength));
  for (int k = 0; k < menu::kOptionNameSlots; ++k) {
    const std::size_t index = static_cast<std::size_t>(k);
    std::string name;
    // The subtraction in the second branch is unsigned and is right only because this test has
    // already ruled out smaller indexes. With 3 options, slot 4 takes the second hidden name;
    // slots past both lists stay blank.
    if (index < doc.options.size()) {
      name = doc.options[index].text;
    } else if (index - doc.options.size() < doc.hidden.size()) {
      name = doc.hidden[index - doc.options.size()].text;
    }
    // Both pads and cuts: every slot is filled to its full width with spaces, and no NUL is added.
    name.resize(menu::kOptionNameSize, ' ');
    PutText(&block, menu::kOptionNamesOffset + menu::kOptionNameSize * k, name);
  }
  const Field* lines[] = {&doc.heading, nullptr, nullptr, nullptr, nullptr, nullptr, &doc.prompt};
  for (std::size_t k = 0; k < doc.credits.size() && k < 5; ++k) lines[k + 1] = &doc.credits[k];
  for (int k = 0; k < menu::kCreditLineCount; ++k) {
    // A place without a credit keeps its zeros and reads back as an empty line.
    if (lines[k]) {
      PutText(&block, menu::kCreditLinesOffset + menu::kCreditLineSize * k,
              lines[k]->text.substr(0, kMaxCreditLength));
    }
  }
  // The marker is added after the cut, so even a text that is too long keeps its end. The rest of
  // the field is then filled with spaces.
  std::string scroller = doc.scroller.text.substr(0, kMaxScrollerLength) + kScrollerMarker;
  scroller.resize(menu::kScrollerTextSize, ' ');
  PutText(&block, menu::kScrollerTextOffset, scroller);
  return block;
}

std::string StartLineText(const std::vector<std::string>& words) {
  std::string out = "start";
  // Every word is quoted, needed or not, so blanks, quotes and empty words survive being read by
  // ParseWords.
  for (const std::string& word : words) out += " " + QuoteValue(word);
  return out + "\n";
}

std::string StartLineOfEntry(const std::vector<uint8_t>& entry) {
  std::vector<std::string> words;
  std::string why;
  // An entry that cannot be read gives an empty string, which DumpStartLines takes to mean that
  // there is no start line.
  return data::ReadStartEntry({entry.data(), entry.size()}, &words, &why) ? StartLineText(words)
                                                                          : std::string();
}

std::string DumpStartLines(const std::vector<uint8_t>& entry) {
  const std::string line = StartLineOfEntry(entry);
  if (line.empty()) return line;
  return "\n# The program that takes over when the show ends through its pages, with its arguments\n"
         "# (the choices follow them).\n" +
         line;
}

// The way back from a block to text that ParseText can read. Whatever the text form cannot carry
// over is put in a note, both in the caller's list and as a remark in the output.
std::string DumpText(const Block& block, std::vector<std::string>* notes) {
  // Reads four bytes, lowest first, matching the order in which BuildBlock stores the colour and
  // the count.
  auto word = [&block](int offset) {
    return static_cast<uint32_t>(block[offset]) | static_cast<uint32_t>(block[offset + 1]) << 8 |
           static_cast<uint32_t>(block[offset + 2]) << 16 | static_cast<uint32_t>(block[offset + 3]) << 24;
  };
  std::string out;
  std::string noteLines;
  auto note = [&](const std::string& text) {
    notes->push_back(text);
    noteLines += "# NOTE: " + text + "\n";
  };
  const uint32_t colour = word(menu::kTitleColourOffset);
  if (colour >> 24) note("the colour's unused top byte (" + std::to_string(colour >> 24) + ") is dropped");
  const uint32_t stored = word(menu::kOptionCountOffset);
  // A stored 33 shows one option and a stored 32 none. The dump lists that many options, so
  // building from it stores the plain count.
  const int count = static_cast<int>(stored & 31);
  if (stored != static_cast<uint32_t>(count)) {
    char text[120];
    std::snprintf(text, sizeof text, "the stored option count %u (0x%08X, little-endian) shows %d options",
                  stored, stored, count);
    note(text);
  }
  const std::string title = TextAt(block, menu::kTitleOffset, menu::kTitleSize);
  // TextAt stops at a NUL, so a title as long as its whole field has none.
  if (title.size() == static_cast<std::size_t>(menu::kTitleSize)) {
    note("the title has no NUL: the show draws it on through the separator");
  }
  for (int k = 0; k < menu::kCreditLineCount; ++k) {
    if (!std::memchr(block.data() + menu::kCreditLinesOffset + menu::kCreditLineSize * k, 0,
                     menu::kCreditLineSize)) {
      note("credit line " + std::to_string(k + 1) + " has no NUL: the show runs it on into the next one");
    }
  }

  std::string font12, font8;
  for (const char* c = gfx::Font12Charset + 1; *c; ++c) font12 += *c;
  for (const char* c = gfx::Font8Charset + 1; *c; ++c) font8 += *c;
  out += "# The release of the trainer intro. Edit it, then: introtool release check FILE,\n";
  out +=
      "# introtool release preview FILE --out sheet.png, introtool release patch PROGRAM FILE --out NEW.\n";
  out += "# A quoted value keeps its spaces and takes the escapes \\\" \\\\ \\xNN.\n";
  out += "# Menu text (title, options, credits) is typed in capitals; the 12-px font draws them in\n";
  out += "# lower-case forms and has: " + font12 + "\n";
  out += "# The scroller's 8-px font has: " + font8 + " ('@' is a heart);\n";
  out += "# a lower-case r ends the scroller.\n";
  // Notes start with #, so they are skipped when the file is parsed again.
  out += noteLines;
  char hex[16];
  // The mask drops the unused top byte, which would give more than the six digits ParseColour
  // accepts.
  std::snprintf(hex, sizeof hex, "#%06X", colour & 0xFFFFFF);
  out += "\ncolour " + std::string(hex) + "\n";
  out += "title " + QuoteValue(title) + "\n";

  out += "\n# The options the menu shows, in order (at most 31; their number is the option count).\n";
  // Stands at the last slot to write: the last shown option, or a later slot that holds a name.
  // With a count of 0 and no names it stays -1 and the loop below writes nothing.
  int lastNamed = count - 1;
  for (int k = count; k < menu::kOptionNameSlots; ++k) {
    const std::string name =
        TextAt(block, menu::kOptionNamesOffset + menu::kOptionNameSize * k, menu::kOptionNameSize);
    // Blank slots before the last name are written as well. With 3 options and a name in slot 5,
    // slots 3 and 4 come out as hidden "", so the name returns to the same slot.
    if (name.find_first_not_of(' ') != std::string::npos) lastNamed = k;
  }
  for (int k = 0; k <= lastNamed; ++k) {
    // Read as the show trims it: trailing spaces go, anything else (a NUL included) stays.
    const uint8_t* slot = block.data() + menu::kOptionNamesOffset + menu::kOptionNameSize * k;
    int length = menu::kOptionNameSize;
    while (length > 0 && slot[length - 1] == ' ') --length;
    // Built with an explicit length so that a NUL inside the name is kept; QuoteValue writes it as
    // \x00.
    const std::string name(reinterpret_cast<const char*>(slot), static_cast<std::size_t>(length));
    // True once at most, at the first hidden name, so the remark stands between the two groups.
    if (k == count) {
      out += "\n# Names stored but not shown (up to 32 names in all): they still widen the menu's\n";
      out += "# dotted leaders, so keep them no longer than the shown ones.\n";
    }
    out += (k < count ? "option " : "hidden ") + QuoteValue(name) + "\n";
  }

  out += "\n# The credits page: a heading, five credit lines and the prompt (at most 43 characters each).\n";
  for (int k = 0; k < menu::kCreditLineCount; ++k) {
    const std::string line =
        TextAt(block, menu::kCreditLinesOffset + menu::kCreditLineSize * k, menu::kCreditLineSize);
    // Seven lines with the heading first and the prompt last, the order in which BuildBlock lays
    // them out.
    out += (k == 0 ? "heading " : k == 6 ? "prompt " : "credit ") + QuoteValue(line) + "\n";
  }

  out += "\n# The scroller text (at most 511 characters; several scroller lines are joined).\n";
  const char* scroller = reinterpret_cast<const char*>(block.data()) + menu::kScrollerTextOffset;
  std::size_t length = 0;
  // Stops at a NUL, at the marker or at the end of the field. The marker itself is not written
  // out, because BuildBlock adds it again and CheckText would refuse it in the text.
  while (length < static_cast<std::size_t>(menu::kScrollerTextSize) && scroller[length] != '\0' &&
         scroller[length] != kScrollerMarker) {
    ++length;
  }
  out += "scroller " + QuoteValue(std::string(scroller, length)) + "\n";
  return out;
}

}  // namespace tools
