// picture_set.cpp -- builds the six pictures from their designs and writes them and their previews.
#include "tools/makeart/picture_set.h"

#include <cctype>
#include <cstring>
#include <string>

#include "gfx/glyphs.h"
#include "gfx/show_pictures.h"
#include "scene/colour_tables.h"
#include "tools/common/embedded_text.h"
#include "tools/common/file_io.h"
#include "tools/common/gif_writer.h"
#include "tools/makeart/balls.h"
#include "tools/makeart/fonts.h"
#include "tools/makeart/glyph_sheet.h"
#include "tools/makeart/logo.h"
#include "tools/makeart/preview.h"
#include "tools/makeart/shapes.h"
#include "tools/makeart/signature.h"

namespace tools {

namespace {

// From the folder, or from the designs built in when it is empty.
bool ReadSource(const std::string& dir, const char* name, std::string* text, std::string* error) {
  // An empty folder name picks the built-in designs alone. When a folder is given and a file in it
  // cannot be read, this does not fall back to them: the call fails and names the cause.
  if (dir.empty()) {
    if (FindEmbeddedText(kBuiltInDesigns, name, text)) return true;
    *error = std::string("no design ") + name + " built in";
    return false;
  }
  // The reader's message goes into a string of its own, so that the hint about the folder can be
  // put after it when the read fails.
  std::string reason;
  if (ReadBoundedText(dir + "/" + name, FileKind::kSource, text, &reason)) return true;
  *error = reason + " (a folder of designs as the project's data/art; without --src makeart uses its own)";
  return false;
}

using FontBuilder = bool (*)(const GlyphSheet&, ArtPicture*, std::string*);

// Reads one font's design, parses it into glyphs of the layout's size and hands them to `build`,
// which paints `picture`. Adding a font takes a layout and a builder of this signature.
bool BuildFontFromFile(const std::string& dir, const char* file, const FontLayout& layout, FontBuilder build,
                       ArtPicture* picture, std::string* error) {
  std::string text;
  if (!ReadSource(dir, file, &text, error)) return false;
  GlyphSheet sheet;
  // The || stops at the first failure, so `build` never gets a sheet that did not parse. Both
  // steps leave their message in `error`, and the file name is put before either.
  if (!ParseGlyphSheet(text, layout.glyphWidth, layout.pictureHeight, "#.", &sheet, error) ||
      !build(sheet, picture, error)) {
    *error = std::string(file) + ": " + *error;
    return false;
  }
  return true;
}

// The mode the show loads the picture with, from its own table.
int ShowAlphaMode(const char* name) {
  for (const gfx::EmbeddedPicture& picture : gfx::kEmbeddedPictures) {
    if (std::strcmp(picture.name, name) == 0) return picture.alphaMode;
  }
  // -1 means that the show's table has no picture of this name.
  return -1;
}

// Converts to the palette form here, so the result holds its own pixels and the caller may reuse
// `picture` afterwards.
GeneratedPicture Generated(const char* name, const ArtPicture& picture) {
  return {name, ShowAlphaMode(name), ToIndexed(picture)};
}

}  // namespace

bool BuildShowPictures(const std::string& sourceDir, std::vector<GeneratedPicture>* pictures,
                       std::string* error, const std::string& word) {
  // The list starts empty and grows as pictures are built. A failure part way leaves the earlier
  // ones in it, so use the list only after a true result.
  pictures->clear();
  std::string text;

  if (!ReadSource(sourceDir, "logo.txt", &text, error)) return false;
  LogoDesign design;
  if (!ParseLogoDesign(text, &design, error)) {
    *error = "logo.txt: " + *error;
    return false;
  }
  // A space between words is a gap as wide as a letter I, unless the design draws one itself.
  if (!design.letters.count(' ')) {
    // The shape gets a width and no polygons, so it takes up room without painting. It must be in
    // the map before the word is checked, or "SKY RACER" would be refused for its space.
    LetterShape space;
    space.width = design.letters.count('I') ? design.letters.at('I').width : 2.0f;
    design.letters[' '] = space;
  }
  std::string spelled;
  // The cast matters: toupper is undefined for a negative char, which a byte above 127 is where
  // char is signed.
  for (char c : word) spelled += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The test is whether the design has the letter, not a fixed alphabet, so a folder with fewer
  // letters accepts fewer words.
  for (char c : spelled) {
    if (!design.letters.count(c)) {
      *error = std::string("the logo cannot spell '") + c +
               "': logo.txt draws A-Z and 0-9, and a space stands between words";
      return false;
    }
  }
  // An empty word finds no letter here either, but it means that none was asked for; the second
  // test lets it through and refuses a word of spaces.
  if (spelled.find_first_not_of(' ') == std::string::npos && !word.empty()) {
    *error = "the logo's word has no letter in it";
    return false;
  }
  if (!word.empty()) design.word = spelled;
  pictures->push_back(Generated("logo", BuildLogo(design)));
  pictures->push_back(Generated("balls", BuildBalls()));

  // One picture serves all three fonts in turn: each is converted and stored before the next
  // builder gets it.
  ArtPicture font;
  if (!BuildFontFromFile(sourceDir, "font8.txt", kFont8Layout, BuildFont8, &font, error)) return false;
  pictures->push_back(Generated("font8", font));
  if (!BuildFontFromFile(sourceDir, "font12.txt", kFont12Layout, BuildFont12, &font, error)) return false;
  pictures->push_back(Generated("font12", font));
  if (!BuildFontFromFile(sourceDir, "font16.txt", kFont16Layout, BuildFont16, &font, error)) return false;
  pictures->push_back(Generated("font16", font));

  if (!ReadSource(sourceDir, "signature.txt", &text, error)) return false;
  ArtPicture signature;
  if (!BuildSignature(text, &signature, error)) {
    *error = "signature.txt: " + *error;
    return false;
  }
  pictures->push_back(Generated("signature", signature));
  return true;
}

// Texels encodes through here too, so the previews are made from the same bytes that go into the
// GIF files.
std::vector<uint8_t> EncodePicture(const GeneratedPicture& picture) {
  return EncodeGif87a(picture.picture.width, picture.picture.height, picture.picture.palette,
                      picture.picture.indices.data());
}

namespace {

// Lays a one-row strip of cells out as a grid so the previews of long fonts stay viewable.
ArgbImage WrapCells(const ArgbImage& strip, int pitch, int perRow, uint32_t gap) {
  const int cells = strip.width / pitch;
  // Rounds up, so a part-filled last row still gets its place: 40 cells at 16 a row give (40 + 15)
  // / 16 = 3 rows.
  const int rows = (cells + perRow - 1) / perRow;
  // One pixel of `gap` surrounds each cell: 16 cells of pitch 9 need 16 * 10 + 1 = 161 columns.
  // Places left over in the last row stay in the gap colour.
  ArgbImage out(perRow * (pitch + 1) + 1, rows * (strip.height + 1) + 1, gap);
  for (int cell = 0; cell < cells; ++cell) {
    const int ox = 1 + (cell % perRow) * (pitch + 1), oy = 1 + (cell / perRow) * (strip.height + 1);
    for (int y = 0; y < strip.height; ++y) {
      for (int x = 0; x < pitch; ++x) out.At(ox + x, oy + y) = strip.At(cell * pitch + x, y);
    }
  }
  return out;
}

// The rectangle must lie wholly inside `image`, as nothing is clipped here.
ArgbImage Crop(const ArgbImage& image, int left, int top, int width, int height) {
  ArgbImage out(width, height, 0xFF000000u);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) out.At(x, y) = image.At(left + x, top + y);
  }
  return out;
}

ArgbImage OverBackground(const ArgbImage& image, uint32_t background) {
  ArgbImage out(image.width, image.height, 0xFF000000u | background);
  // Same size, white tint and full alpha: the image's own alpha alone decides how much background
  // shows.
  DrawScaled(out, image, 0, 0, image.width, image.height, 0, 0, image.width, image.height, 0xFFFFFF, 255,
             false);
  return out;
}

// The picture as the show's loader turns it into a texture.
ArgbImage Texels(const GeneratedPicture& picture) {
  return LoadAsShow(EncodePicture(picture), picture.alphaMode);
}

// Null when the name is not in the list. The callers below use the result unchecked, so they need
// the full set from BuildShowPictures.
const GeneratedPicture* Find(const std::vector<GeneratedPicture>& pictures, const char* name) {
  for (const GeneratedPicture& p : pictures) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// A still of the show's layers at their on-screen sizes (no rotation), to judge the art in place.
ArgbImage ShowMockup(const std::vector<GeneratedPicture>& pictures) {
  ArgbImage frame(640, 480, 0xFF000000u);
  const ArgbImage balls = Texels(*Find(pictures, "balls"));
  const ArgbImage logo = Texels(*Find(pictures, "logo"));
  const ArgbImage font8 = Texels(*Find(pictures, "font8"));
  const ArgbImage font12 = Texels(*Find(pictures, "font12"));
  const ArgbImage font16 = Texels(*Find(pictures, "font16"));
  const ArgbImage signature = Texels(*Find(pictures, "signature"));

  // Balls: every size from 50 pixels down, in the four colours.
  const int sizes[] = {50, 41, 31, 24, 16, 11, 6, 3};
  int x = 24;
  for (int size : sizes) {
    for (int ball = 0; ball < 4; ++ball) {
      // Half of the size difference centres each ball in its 50-pixel row: size 24 starts 13
      // pixels lower. The four balls are 64-pixel cells side by side in the picture.
      DrawScaled(frame, balls, ball * 64, 0, 64, 64, x, 130 + ball * 56 + (50 - size) / 2, size, size,
                 0xFFFFFF, size > 40 ? 237 : 194, false);
    }
    x += size + 6;
  }
  // Ring glyphs, squeezed to 8x24: once at the show's faint alpha, once solid for judging.
  const char* ring = "KESTRAN - INTRO - DIVISION";
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; ring[i]; ++i) {
      const int cell = gfx::FindGlyphCell(gfx::Font16Charset, ring[i]);
      // A character without a cell above 0 is skipped but keeps its place, since the position
      // comes from `i`.
      if (cell > 0) {
        DrawScaled(frame, font16, cell * 16, 0, 15, 16, 400 + i * 8, 130 + pass * 30, 8, 24, 0xFFFFFF,
                   pass ? 255 : 60, false);
      }
    }
  }
  // Menu text, additive, doubled in height.
  const char* lines[] = {">>  GRAVELTRAK SHOWDOWNS +5  <<", "UNLIMITED AMMO ............ NO",
                         "NO SPRITE COLLISION ....... YES", "THE QUICK BROWN FOX JUMPS OVER",
                         "1234567890 /?!@.,()-\"':><+"};
  const uint32_t colours[] = {0xF0E030, 0xFFFFFF, 0xFFFFFF, 0xFF00C0, 0x00FFC0};
  for (int row = 0; row < 5; ++row) {
    for (int i = 0; lines[row][i]; ++i) {
      const int cell = gfx::FindGlyphCell(gfx::Font12Charset, lines[row][i]);
      if (cell > 0) {
        // Cells are 9 columns apart and 8 are drawn. The longest line, 30 characters, spans x 256
        // to 495, inside the menu close-up cut out below.
        DrawScaled(frame, font12, cell * 9, 0, 8, 12, 380 + i * 8 - 124, 200 + row * 26, 8, 24, colours[row],
                   255, true);
      }
    }
  }
  // Black bands with the logo in the top one and the scroller in the bottom one.
  for (int y = 0; y < 480; ++y) {
    // Rows 114 to 381 stay as drawn. The logo, scroller and signature must come after this loop,
    // or the bands would paint over them.
    if (y >= 114 && y < 382) continue;
    for (int px = 0; px < 640; ++px) frame.At(px, y) = 0xFF000000u;
  }
  DrawScaled(frame, logo, 0, 0, 448, 88, 320 - 224, 52 - 44, 448, 88, 0xFFFFFF, 255, false);
  uint32_t rainbow[scene::kColourTableSize];
  scene::BuildRainbowPalette(rainbow);
  const char* scroll = "HELLO WORLD FROM KESTRAN... 0123456789 <>*/\\,.'&-:+@";
  for (int i = 0; scroll[i]; ++i) {
    const int cell = gfx::FindGlyphCell(gfx::Font8Charset, scroll[i]);
    // 26 characters fit a line, the last at x 608, and the text's 52 make two lines. The colour
    // follows the position: x 8 takes entry (8 + 24) >> 2 = 8, and each next character is 6
    // entries on.
    const int cx = 8 + (i % 26) * 24, cy = 410 + (i / 26) * 30;
    if (cell > 0)
      DrawScaled(frame, font8, cell * 8, 0, 8, 8, cx, cy, 16, 16, rainbow[((cx + 24) >> 2) & 255] & 0xFFFFFF,
                 255, false);
  }
  // Columns 4 to 35 of the 40 are drawn at double size, across the lower band's edge at y 382.
  DrawScaled(frame, signature, 4, 0, 32, 8, 560, 374, 64, 16, 0xFFFFFF, 255, false);
  return frame;
}

}  // namespace

bool WriteArtPreviews(const std::vector<GeneratedPicture>& pictures, const std::string& dir,
                      std::string* error) {
  const uint32_t dark = 0x16181E;
  for (const GeneratedPicture& p : pictures) {
    ArgbImage colours = OpaqueColours(p.picture);
    ArgbImage alpha = OverBackground(Texels(p), dark);
    int factor = 4;
    if (p.name == "logo") factor = 2;
    if (p.name == "signature") factor = 12;
    // rfind with position 0 tests whether the name starts with "font".
    if (p.name.rfind("font", 0) == 0) {
      // The pitch must match the cell width of the font's picture, or the grid would cut through
      // glyphs.
      const int pitch = p.name == "font12" ? 9 : p.name == "font16" ? 16 : 8;
      colours = WrapCells(colours, pitch, 16, 0xFF404040u);
      alpha = WrapCells(alpha, pitch, 16, 0xFF404040u);
      factor = p.name == "font16" ? 4 : 6;
    }
    if (!WritePreview(dir + "/" + p.name + ".png", Enlarge(colours, factor)) ||
        !WritePreview(dir + "/" + p.name + "-alpha.png", Enlarge(alpha, factor))) {
      *error = "cannot write previews into " + dir;
      return false;
    }
  }
  // Close-ups: the logo's halves, and the parts of the mock-up where the small pictures sit.
  const GeneratedPicture* logo = Find(pictures, "logo");
  const ArgbImage logoAlpha = OverBackground(Texels(*logo), dark);
  const ArgbImage mockup = ShowMockup(pictures);
  // The && chain stops at the first file that fails; previews already written stay in the folder.
  const bool written =
      WritePreview(dir + "/logo-alpha-x4-0.png", Enlarge(Crop(logoAlpha, 0, 0, 224, 88), 4)) &&
      WritePreview(dir + "/logo-alpha-x4-1.png", Enlarge(Crop(logoAlpha, 224, 0, 224, 88), 4)) &&
      WritePreview(dir + "/show-mockup.png", mockup) &&
      WritePreview(dir + "/show-mockup-menu-x3.png", Enlarge(Crop(mockup, 250, 120, 270, 240), 3)) &&
      WritePreview(dir + "/show-mockup-scroller-x3.png", Enlarge(Crop(mockup, 0, 368, 320, 112), 3)) &&
      WritePreview(dir + "/show-mockup-scroller2-x3.png", Enlarge(Crop(mockup, 320, 368, 320, 112), 3)) &&
      WritePreview(dir + "/show-mockup-balls-x3.png", Enlarge(Crop(mockup, 0, 120, 250, 240), 3));
  if (!written) *error = "cannot write previews into " + dir;
  return written;
}

}  // namespace tools
