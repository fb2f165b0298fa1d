// pixel_scale.h -- whole-factor nearest-neighbour enlargement of a picture, for presenters that
// draw the back buffer straight into a window's own pixels: the whole picture, or only what
// changed since the frame the window already shows.
#pragma once

#include <cstdint>

namespace soft {

// Writes `source` (width x height, rows sourcePitch pixels apart) into `target` (rows targetPitch
// pixels apart) with every pixel repeated factor x factor times. factor >= 1.
void EnlargeWhole(const uint32_t* source, int width, int height, int sourcePitch, uint32_t* target,
                  int targetPitch, int factor);

// Changes are looked for in runs of this many pixels along a row, and gathered in bands of rows.
constexpr int kChangeRun = 8;
constexpr int kChangeBandRows = 16;

// The source columns [first, last) that changed in one band of rows; empty when first == last.
struct ChangedColumns {
  int first = 0;
  int last = 0;
};

// EnlargeWhole for a target that already holds the enlargement of `shown` (width x height, rows
// `width` apart): only the runs of kChangeRun pixels in which `source` differs from `shown` are
// written, and `shown` becomes `source`. bands[b] (one per kChangeBandRows rows, rounded up) gets
// the columns that changed in rows [b * kChangeBandRows, (b + 1) * kChangeBandRows). Returns the
// number of runs written.
int EnlargeChanged(const uint32_t* source, int width, int height, int sourcePitch, uint32_t* shown,
                   uint32_t* target, int targetPitch, int factor, ChangedColumns* bands);

}  // namespace soft
