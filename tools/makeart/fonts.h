// fonts.h -- the three font pictures, built from the glyph designs of data/art/font*.txt
// in the cell layouts the show's text drawing expects.
#pragma once

#include "tools/makeart/glyph_sheet.h"
#include "tools/makeart/picture.h"

namespace tools {

struct FontLayout {
  const char* charset;  // the show's character list: position i is drawn from cell i
  int pictureWidth;
  int pictureHeight;
  int cellPitch;
  int glyphWidth;  // design columns copied into each cell, from its left edge
  uint32_t key;
};

extern const FontLayout kFont8Layout;   // 512x8, 8-pixel cells
extern const FontLayout kFont12Layout;  // 512x12, 9-pixel cells (8 of glyph, 1 blank)
extern const FontLayout kFont16Layout;  // 640x16, 16-pixel cells

// Every character of the layout's list must have a design; false with a message otherwise.
bool BuildFont8(const GlyphSheet& sheet, ArtPicture* picture, std::string* error);
bool BuildFont12(const GlyphSheet& sheet, ArtPicture* picture, std::string* error);
bool BuildFont16(const GlyphSheet& sheet, ArtPicture* picture, std::string* error);

}  // namespace tools
