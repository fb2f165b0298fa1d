// picture_cells.h -- the pictures the show cuts into cells (the three fonts, the four balls) as
// a maker draws them: which part of each cell the show samples, and what a drawn picture puts
// where the show never looks, leaves empty, or loses to the softened edges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct CellLayout {
  int slot;             // app::kReleasePictureSlots index
  const char* what;     // "the 12-px font"
  const char* charset;  // gfx::Font*Charset; null for the balls
  int cellCount;        // cells the show draws from, from x = 0
  int pitch;            // cell i starts at x = i * pitch
  int drawn;            // the first `drawn` columns of a cell are sampled, whole height
  int alphaMode;        // how the show loads it
};

// The layout of the slot, or null for the logo and the signature (drawn whole).
const CellLayout* FindCellLayout(int slot);

// What a picture in the show's GIF layout holds, cell by cell, as the show loads it.
struct CellReport {
  int width = 0, height = 0;
  int keyRgb = 0;         // the top-left pixel's colour, which the show keys away
  int backgroundRgb = 0;  // the commonest colour of cell 0 (a font's space, never drawn)
  int opaquePixels = 0;   // pixels not of the key colour
  int strayPixels = 0;    // of those, in columns or cells the show never draws (a font's cell 0 too)
  int firstStrayX = -1, firstStrayY = -1;
  std::vector<bool> empty;     // per cell: nothing opaque in its drawn columns
  std::vector<int> peakAlpha;  // per cell: its highest alpha once the edges are softened
};

// Loads `gif` (already a picture of the slot's size) as the show does and fills `report`.
// False when it does not decode.
bool ExamineCells(const CellLayout& layout, const std::vector<uint8_t>& gif, CellReport* report);

// Below this, a glyph or ball the show softens is too faint to read: every pixel of it has at
// most one opaque neighbour of its eight (3x3) or a few of its 24 (5x5).
constexpr int kFaintAlpha = 48;

// The name of cell `cell` of `layout` in a message: "'Q' (cell 17)" or "ball 2".
std::string CellName(const CellLayout& layout, int cell);

}  // namespace tools
