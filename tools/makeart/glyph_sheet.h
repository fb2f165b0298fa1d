// glyph_sheet.h -- reads the readable glyph designs of data/art/font*.txt.
//
// A sheet is a list of glyphs. Each starts with a line "[c]" naming its one character, followed
// by exactly `height` rows of exactly `width` symbols. Lines starting with "//" and blank lines
// between glyphs are ignored. The symbols' meanings belong to the font that reads the sheet.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tools {

struct GlyphSheet {
  int width = 0;
  int height = 0;
  std::map<char, std::vector<std::string>> glyphs;
};

// Parses `text`; only symbols found in `alphabet` may appear in glyph rows. On failure returns
// false with a message naming the line.
bool ParseGlyphSheet(const std::string& text, int width, int height, const std::string& alphabet,
                     GlyphSheet* sheet, std::string* error);

}  // namespace tools
