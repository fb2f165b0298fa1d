// pixel_scale.h -- whole-factor nearest-neighbour enlargement of a picture, for presenters that
// draw the back buffer straight into a window's own pixels.
#pragma once

#include <cstdint>

namespace soft {

// Writes `source` (width x height, rows sourcePitch pixels apart) into `target` (rows targetPitch
// pixels apart) with every pixel repeated factor x factor times. factor >= 1.
void EnlargeWhole(const uint32_t* source, int width, int height, int sourcePitch, uint32_t* target,
                  int targetPitch, int factor);

}  // namespace soft
