// projection.h -- the orthographic projection that maps screen pixels onto the device.
#pragma once

#include "platform/dx_types.h"

// A 4x4 orthographic projection in the row-vector convention.
dx::Matrix OrthoOffCenterMatrix(float l, float r, float b, float t, float zn, float zf);
