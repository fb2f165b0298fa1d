// projection.h -- the orthographic projection that maps screen pixels onto the device.
#pragma once

#include "core/plain_types.h"

namespace core {

// A 4x4 orthographic projection in the row-vector convention.
core::Matrix OrthoOffCenterMatrix(float l, float r, float b, float t, float zn, float zf);

}  // namespace core
