// picture_templates.cpp -- the templates' pixels, drawn from the program's own pictures.
#include "tools/releasekit/picture_templates.h"

#include <cstring>

#include "app/release_content.h"
#include "gfx/gif/gif_decoder.h"
#include "gfx/glyphs.h"
#include "gfx/show_pictures.h"
#include "tools/releasekit/picture_cells.h"
#include "tools/releasekit/text_format.h"

namespace tools {

// The caller fills in the picture name, charset and cell measures beforehand; only the texture and
// texels are set here. Entry i of `content.pictures` replaces embedded picture i, and an empty
// entry falls back to the embedded bytes. False when the name is unknown or the picture does not
// decode.
bool LoadFont(const app::ShowContent& content, FontSheet* font) {
  for (int i = 0; i < gfx::kEmbeddedPictureCount; ++i) {
    const gfx::EmbeddedPicture& picture = gfx::kEmbeddedPictures[i];
    if (std::strcmp(picture.name, font->picture) != 0) continue;
    const core::ByteView given = content.pictures[i];
    const core::ByteView bytes = given.empty() ? core::ByteView{picture.data, *picture.size} : given;
    gfx::GifDecoder decoder;
    return font->texture.LoadPixels(decoder, bytes.data, bytes.size, picture.alphaMode, &font->texels) ==
           gfx::PictureError::None;
  }
  return false;
}

// Nothing is clipped: the caller must keep the whole scaled cell inside the sheet. Dividing by
// `scale` repeats each texel as a square of that size.
void DrawFontCell(std::vector<uint32_t>* sheet, int sheetWidth, const FontSheet& font, int cell, int x, int y,
                  int scale) {
  for (int gy = 0; gy < font.glyphHeight * scale; ++gy) {
    for (int gx = 0; gx < font.glyphWidth * scale; ++gx) {
      const uint32_t t = font.texels[static_cast<std::size_t>(gy / scale) * font.texture.width +
                                     cell * font.pitch + gx / scale];
      uint32_t& d = (*sheet)[static_cast<std::size_t>(y + gy) * sheetWidth + x + gx];
      const uint32_t a = t >> 24;
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        // Plain alpha blending per channel, rounded down: 200 at alpha 128 over 50 gives (200 *
        // 128 + 50 * 127) / 255 = 125. The result is written fully opaque.
        const uint32_t c = ((t >> shift & 255) * a + (d >> shift & 255) * (255 - a)) / 255;
        out |= c << shift;
      }
      d = out;
    }
  }
}

int DrawLabel(std::vector<uint32_t>* sheet, int sheetWidth, const FontSheet& font8, const FontSheet& font12,
              const std::string& text, int x, int y, int scale) {
  for (char c : text) {
    // The 8-px '@' is a heart: the key itself is shown in the 12-px font.
    const int cell8 = c == '@' ? -1 : gfx::FindGlyphCell(font8.charset, c);
    // Cell 0 is the space and has nothing to draw, hence the test for above 0. The 8-px glyph is
    // lowered by 2 to sit centred against the 12-px ones.
    if (cell8 > 0) {
      DrawFontCell(sheet, sheetWidth, font8, cell8, x, y + 2 * scale, scale);
    } else if (gfx::FindGlyphCell(font12.charset, c) > 0) {
      DrawFontCell(sheet, sheetWidth, font12, gfx::FindGlyphCell(font12.charset, c), x, y, scale);
    }
    // Every character advances the pen, even one that neither font draws, so it leaves a gap. "17
    // Q" at scale 1 takes 36 pixels.
    x += 9 * scale;
  }
  return x;
}

bool DrawPictureTemplates(const std::string& name, PictureTemplates* out, std::string* error) {
  const CellLayout* layout = nullptr;
  for (int slot = 0; slot < app::kReleasePictureCount; ++slot) {
    if (name == kPictureKeys[slot]) layout = FindCellLayout(slot);
  }
  // `layout` is null both for an unknown name and for a slot that is not cut into cells, so the
  // two get the same message.
  if (!layout) {
    *error = "template: '" + name + "' is none of font8, font12, font16, balls";
    return false;
  }
  const gfx::EmbeddedPicture& own =
      gfx::kEmbeddedPictures[app::kReleasePictureSlots[layout->slot].pictureIndex];
  gfx::GifDecoder decoder;
  gfx::ImageTexture image;
  TemplateImage& keyed = out->picture;
  // Keyed, not loaded in the slot's own alpha mode, so the template has no softened edges and the
  // guide can take any nonzero alpha as a drawn pixel. `out` is filled as the work proceeds, so a
  // later failure leaves it partly written.
  if (image.LoadPixels(decoder, own.data, *own.size, gfx::AlphaColourKey, &keyed.pixels) !=
      gfx::PictureError::None) {
    *error = std::string("the ") + own.name + " picture does not decode";
    return false;
  }
  const int width = image.width, height = image.height;
  keyed.width = width;
  keyed.height = height;
  keyed.alpha = true;
  // Whether column x is one the show samples.
  const auto drawn = [&](int x) {
    const int cell = x / layout->pitch;
    // This is the opposite of the stray test in ExamineCells; the two must stay in step, or the
    // template would shade other columns than the report counts.
    return cell < layout->cellCount && x % layout->pitch < layout->drawn && (cell > 0 || !layout->charset);
  };

  // The layer: each cell's first column a faint line, what is never drawn shaded red.
  TemplateImage& grid = out->grid;
  grid = {width, height, true, std::vector<uint32_t>(static_cast<std::size_t>(width) * height, 0)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t& p = grid.pixels[static_cast<std::size_t>(y) * width + x];
      // Tested before the cell line, so a font's cell 0 is shaded from its first column on and
      // shows no line.
      if (!drawn(x)) {
        p = 0x80C03030u;
      } else if (x % layout->pitch == 0) {
        p = 0x4080C0FFu;
      }
    }
  }

  // The guide: 13 cells a row, each pixel a square of `scale`, the character named above it.
  FontSheet font12 = {"font12", gfx::Font12Charset, 9, 8, 12, "", {}, {}};
  FontSheet font8 = {"font8", gfx::Font8Charset, 8, 8, 8, "", {}, {}};
  if (!LoadFont(app::ShowContent(), &font12) || !LoadFont(app::ShowContent(), &font8)) {
    *error = "the embedded fonts do not decode";
    return false;
  }
  const int scale = layout->charset ? (height <= 8 ? 8 : 6) : 4;
  const int perRow = layout->charset ? 13 : 4;
  // Rounded up so that a partial last cell gets a box too: 512 columns at a pitch of 9 make 57
  // cells, the last one 8 columns wide.
  const int cells = (width + layout->pitch - 1) / layout->pitch;
  // The 28 extra rows are 16 above the cell for its label and 12 below it; the 8 extra columns
  // separate neighbouring boxes.
  const int boxWidth = layout->pitch * scale + 8, boxHeight = height * scale + 28;
  TemplateImage& guide = out->guide;
  guide.width = 8 + perRow * boxWidth;
  // Rows are rounded up as well: 57 cells at 13 a row need 5.
  guide.height = 8 + ((cells + perRow - 1) / perRow) * boxHeight;
  guide.alpha = false;
  guide.pixels.assign(static_cast<std::size_t>(guide.width) * guide.height, 0xFF202030u);
  for (int cell = 0; cell < cells; ++cell) {
    const int left = 8 + (cell % perRow) * boxWidth;
    const int top = 8 + (cell / perRow) * boxHeight;
    // The cell's number and its character ("0 SP": the space; "--": a cell past the list).
    std::string label = std::to_string(cell);
    if (!layout->charset) {
      label = "BALL " + std::to_string(cell + 1);
    } else if (cell == 0) {
      label += " SP";
    } else {
      // The bound comes first because the picture may hold more cells than the charset has
      // characters.
      label += cell < layout->cellCount ? std::string(" ") + layout->charset[cell] : std::string(" --");
    }
    DrawLabel(&guide.pixels, guide.width, font8, font12, label, left, top, 1);
    for (int y = 0; y < height * scale; ++y) {
      for (int x = 0; x < layout->pitch * scale; ++x) {
        const int px = cell * layout->pitch + x / scale, py = y / scale;
        // Past the right edge of a partial last cell; without this the index would run on into the
        // next row of the picture.
        if (px >= width) continue;
        const uint32_t t = keyed.pixels[static_cast<std::size_t>(py) * width + px];
        uint32_t p = (t >> 24) ? (t | 0xFF000000u) : drawn(px) ? 0xFF000000u : 0xFF501818u;
        // The first row and column of each enlarged pixel form the grid line, at scale 6 one in
        // six. Drawn pixels keep their colour there, so glyphs appear solid.
        if (x % scale == 0 || y % scale == 0) p = (t >> 24) ? p : (drawn(px) ? 0xFF303040u : 0xFF603030u);
        guide.pixels[static_cast<std::size_t>(top + 16 + y) * guide.width + left + x] = p;
      }
    }
  }
  return true;
}

}  // namespace tools
