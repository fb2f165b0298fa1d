// picture_templates.h -- what a maker starts a font or the balls from: the program's own
// picture, a layer marking its cells, and the cells enlarged with their keys, as pixels (the
// caller writes them as files or hands them to a page). Also the show's fonts drawn as labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/show.h"
#include "gfx/image_texture.h"

namespace tools {

// One font picture as the show's texture of it, with its cell layout.
struct FontSheet {
  const char* picture;
  const char* charset;
  int pitch, glyphWidth, glyphHeight;
  const char* caption;
  gfx::ImageTexture texture;
  std::vector<uint32_t> texels;
};

// The font as the show loads it: the release's picture (`content`) where it brings one, else
// the program's own.
bool LoadFont(const app::ShowContent& content, FontSheet* font);

// Draws cell `cell` of a font, `scale` times enlarged, over the sheet at (x, y), blended by
// the texels' alpha the way the show's alpha blending does.
void DrawFontCell(std::vector<uint32_t>* sheet, int sheetWidth, const FontSheet& font, int cell, int x, int y,
                  int scale);

// Text in the 8-px font where it has the character (its capitals read as capitals), else in
// the 12-px font. Returns the x after it.
int DrawLabel(std::vector<uint32_t>* sheet, int sheetWidth, const FontSheet& font8, const FontSheet& font12,
              const std::string& text, int x, int y, int scale);

// A picture as A8R8G8B8 words, row after row.
struct TemplateImage {
  int width = 0, height = 0;
  bool alpha = false;  // whether its transparency matters (else every pixel is opaque)
  std::vector<uint32_t> pixels;
};

// The templates of one slot (kPictureKeys: font8, font12, font16, balls): the program's own
// picture at its real size, background transparent; a same-size layer with each cell's first
// column marked and what the show never draws shaded red; the cells enlarged, each labelled
// with its number and key.
struct PictureTemplates {
  TemplateImage picture, grid, guide;
};

// False with the reason when `name` is no such slot or the program's pictures do not decode.
bool DrawPictureTemplates(const std::string& name, PictureTemplates* out, std::string* error);

}  // namespace tools
