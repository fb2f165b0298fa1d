// glyph_sheet.cpp -- parser for the glyph design files.
#include "tools/makeart/glyph_sheet.h"

#include <sstream>

namespace tools {

// Walks the text line by line, with `open` pointing at the glyph being filled. Until that glyph
// has `height` rows, each line must be a row of it; after that, only blanks, comments or the next
// header may follow. The first problem ends the parse, with glyphs read so far left in the sheet.
bool ParseGlyphSheet(const std::string& text, int width, int height, const std::string& alphabet,
                     GlyphSheet* sheet, std::string* error) {
  sheet->width = width;
  sheet->height = height;
  sheet->glyphs.clear();
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  std::vector<std::string>* open = nullptr;
  auto fail = [&](const std::string& message) {
    *error = "line " + std::to_string(lineNumber) + ": " + message;
    return false;
  };
  while (std::getline(lines, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Tested before the blank and comment checks, so neither kind of line is skipped inside a
    // glyph.
    if (open && static_cast<int>(open->size()) < height) {
      if (static_cast<int>(line.size()) != width)
        return fail("glyph row must be " + std::to_string(width) + " wide");
      if (line.find_first_not_of(alphabet) != std::string::npos) return fail("unknown symbol in glyph row");
      open->push_back(line);
      continue;
    }
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    if (line.size() != 3 || line[0] != '[' || line[2] != ']') return fail("expected a glyph header \"[c]\"");
    if (sheet->glyphs.count(line[1])) return fail(std::string("glyph '") + line[1] + "' defined twice");
    // The pointer stays valid as more glyphs are added, since std::map does not move its elements.
    open = &sheet->glyphs[line[1]];
  }
  if (open && static_cast<int>(open->size()) < height) return fail("last glyph is cut short");
  return true;
}

}  // namespace tools
