// picture_cells.cpp -- the font and ball cells, looked at through the show's own picture load.
#include "tools/releasekit/picture_cells.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "app/release_content.h"
#include "gfx/gif/gif_decoder.h"
#include "gfx/glyphs.h"
#include "gfx/image_texture.h"
#include "scene/starfield.h"

namespace tools {
namespace {

// A font's cell count is the length of its charset, so the two cannot drift apart. The balls have
// no charset, and their drawn width equals the pitch, so they have no gap columns.
const CellLayout kLayouts[] = {
    {app::kReleaseFont8, "the 8-px font", gfx::Font8Charset, static_cast<int>(std::strlen(gfx::Font8Charset)),
     gfx::kFont8CellPitch, gfx::kFont8DrawnWidth, gfx::AlphaSoftEdge3x3},
    {app::kReleaseFont12, "the 12-px font", gfx::Font12Charset,
     static_cast<int>(std::strlen(gfx::Font12Charset)), gfx::kFont12CellPitch, gfx::kFont12DrawnWidth,
     gfx::AlphaSoftEdge3x3},
    {app::kReleaseFont16, "the 16-px font", gfx::Font16Charset,
     static_cast<int>(std::strlen(gfx::Font16Charset)), gfx::kFont16CellPitch, gfx::kFont16DrawnWidth,
     gfx::AlphaColourKey},
    {app::kReleaseBalls, "the balls", nullptr, 4, scene::kBallCellSize, scene::kBallCellSize,
     gfx::AlphaSoftEdge5x5},
};

bool Load(const std::vector<uint8_t>& gif, int mode, gfx::ImageTexture* image,
          std::vector<uint32_t>* texels) {
  const auto decoder = std::make_unique<gfx::GifDecoder>();
  return image->LoadPixels(*decoder, gif.data(), gif.size(), static_cast<gfx::AlphaMode>(mode), texels) ==
         gfx::PictureError::None;
}

}  // namespace

const CellLayout* FindCellLayout(int slot) {
  for (const CellLayout& layout : kLayouts) {
    if (layout.slot == slot) return &layout;
  }
  return nullptr;
}

// Three loads of the same bytes answer three questions: `keyed` tells which pixels differ from the
// key colour, `shown` gives the alpha after the slot's own edge treatment, and `opaque` keeps the
// colours, the key's included.
bool ExamineCells(const CellLayout& layout, const std::vector<uint8_t>& gif, CellReport* report) {
  *report = CellReport();
  gfx::ImageTexture image;
  std::vector<uint32_t> keyed, shown, opaque;
  if (!Load(gif, gfx::AlphaColourKey, &image, &keyed) || !Load(gif, layout.alphaMode, &image, &shown) ||
      !Load(gif, gfx::AlphaOpaque, &image, &opaque) || opaque.empty()) {
    return false;
  }
  report->width = image.width;
  report->height = image.height;
  report->keyRgb = static_cast<int>(opaque[0] & 0xFFFFFF);
  std::map<int, int> cellZero;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < layout.pitch && x < image.width; ++x)
      ++cellZero[static_cast<int>(opaque[static_cast<size_t>(y) * image.width + x] & 0xFFFFFF)];
  }
  report->backgroundRgb = report->keyRgb;
  // The key starts as the winner and only a strictly higher count replaces it: at 54 pixels each
  // the key stays, at 50 against 58 the other colour wins. The top-left pixel lies in cell 0, so
  // the key already has an entry and the lookup adds none during the loop.
  for (const auto& [rgb, count] : cellZero) {
    if (count > cellZero[report->backgroundRgb]) report->backgroundRgb = rgb;
  }
  report->empty.assign(static_cast<size_t>(layout.cellCount), true);
  report->peakAlpha.assign(static_cast<size_t>(layout.cellCount), 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const size_t at = static_cast<size_t>(y) * image.width + x;
      if ((keyed[at] >> 24) == 0) continue;
      ++report->opaquePixels;
      const int cell = x / layout.pitch;
      // Stray means past the last cell, in the gap after the drawn columns, or in a font's space.
      // With a pitch of 9 and 8 drawn columns, x = 17 is column 8 of cell 1 and stray, while x =
      // 18 opens cell 2.
      if (cell >= layout.cellCount || x % layout.pitch >= layout.drawn || (cell == 0 && layout.charset)) {
        // The scan runs row by row, so the position kept is the leftmost stray pixel of the
        // topmost row that has one.
        if (report->strayPixels++ == 0) report->firstStrayX = x, report->firstStrayY = y;
        continue;
      }
      report->empty[static_cast<size_t>(cell)] = false;
      int& peak = report->peakAlpha[static_cast<size_t>(cell)];
      // Only pixels that were opaque before softening get here, so alpha spread onto key pixels
      // does not count towards the peak.
      peak = std::max(peak, static_cast<int>(shown[at] >> 24));
    }
  }
  return true;
}

std::string CellName(const CellLayout& layout, int cell) {
  // Balls are numbered from 1 and font cells from 0: cell 1 is "ball 2". For a font, `cell` must
  // lie within the charset.
  if (!layout.charset) return "ball " + std::to_string(cell + 1);
  return std::string("'") + layout.charset[cell] + "' (cell " + std::to_string(cell) + ")";
}

}  // namespace tools
