// fonts.cpp -- places the glyph designs in their cells and shades them.
//
// The show softens the 8- and 12-pixel fonts by averaging each pixel's eight neighbours into
// its alpha; a thin stroke alone would come out faint. So every background pixel that touches
// ink within the glyph's own columns gets a dark "halo" colour instead of the key: the strokes
// keep full opacity, and the halo is near black, which adds nothing under additive blending
// and disappears on the black bands under alpha blending.
#include "tools/makeart/fonts.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "gfx/glyphs.h"

namespace tools {

const FontLayout kFont8Layout = {gfx::Font8Charset, 512, 8, 8, 8, 0x04045C};
const FontLayout kFont12Layout = {gfx::Font12Charset, 512, 12, 9, 8, 0xA06C6C};
const FontLayout kFont16Layout = {gfx::Font16Charset, 640, 16, 16, 16, 0x000000};

namespace {

// Ink colour of design pixel (x, y) of a glyph; `ink` tells whether a design pixel is ink.
using InkShader = std::function<uint32_t(int x, int y, const std::function<bool(int, int)>& ink)>;

bool BuildFont(const FontLayout& layout, const GlyphSheet& sheet, const InkShader& shade, bool halo,
               uint32_t haloColour, ArtPicture* picture, std::string* error) {
  if (sheet.width != layout.glyphWidth || sheet.height != layout.pictureHeight) {
    *error = "glyph size does not match the font";
    return false;
  }
  *picture = ArtPicture(layout.pictureWidth, layout.pictureHeight, layout.key);
  const int count = static_cast<int>(std::strlen(layout.charset));
  for (int cell = 1; cell < count; ++cell) {
    const char c = layout.charset[cell];
    const auto found = sheet.glyphs.find(c);
    if (found == sheet.glyphs.end()) {
      *error = std::string("no design for '") + c + "'";
      return false;
    }
    const std::vector<std::string>& rows = found->second;
    auto ink = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < sheet.width && y < sheet.height && rows[y][x] == '#';
    };
    const int left = cell * layout.cellPitch;
    for (int y = 0; y < sheet.height; ++y) {
      for (int x = 0; x < sheet.width; ++x) {
        if (ink(x, y)) {
          picture->At(left + x, y) = AvoidKey(shade(x, y, ink), layout.key);
        } else if (halo) {
          bool touches = false;
          for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) touches = touches || ink(x + dx, y + dy);
          }
          if (touches) picture->At(left + x, y) = haloColour;
        }
      }
    }
  }
  return true;
}

int Clamp255(int v) { return std::min(255, std::max(0, v)); }

uint32_t Grey(int v) {
  const uint32_t g = static_cast<uint32_t>(Clamp255(v));
  return (g << 16) | (g << 8) | g;
}

}  // namespace

bool BuildFont8(const GlyphSheet& sheet, ArtPicture* picture, std::string* error) {
  // Two tones like polished metal: white above the middle, light grey below it, and a
  // shaded lower edge, so the tinted scroller letters keep their shape when they rock.
  auto shade = [](int x, int y, const std::function<bool(int, int)>& ink) {
    static const int kRowTone[8] = {255, 255, 250, 238, 196, 188, 180, 172};
    int v = kRowTone[y];
    if (!ink(x, y + 1)) v -= 20;
    return Grey(v);
  };
  return BuildFont(kFont8Layout, sheet, shade, true, 0x000000, picture, error);
}

bool BuildFont12(const GlyphSheet& sheet, ArtPicture* picture, std::string* error) {
  auto shade = [](int, int y, const std::function<bool(int, int)>&) {
    return Grey(255 - std::max(0, y - 4) * 7);
  };
  return BuildFont(kFont12Layout, sheet, shade, true, 0x000000, picture, error);
}

bool BuildFont16(const GlyphSheet& sheet, ArtPicture* picture, std::string* error) {
  auto shade = [](int, int y, const std::function<bool(int, int)>&) { return Grey(250 - y * 4); };
  return BuildFont(kFont16Layout, sheet, shade, false, 0, picture, error);
}

}  // namespace tools
