// projection.cpp -- the orthographic projection.
#include "core/projection.h"

namespace core {

// Maps x from l..r and y from b..t onto -1..1, and z from zn..zf onto 0..1, so the two bounds of
// each pair must differ.
core::Matrix OrthoOffCenterMatrix(float l, float r, float b, float t, float zn, float zf) {
  core::Matrix m = {};
  m.m[0][0] = 2.0f / (r - l);
  m.m[1][1] = 2.0f / (t - b);
  m.m[2][2] = 1.0f / (zf - zn);
  m.m[3][0] = (l + r) / (l - r);
  m.m[3][1] = (t + b) / (b - t);
  m.m[3][2] = zn / (zn - zf);
  m.m[3][3] = 1.0f;
  return m;
}

}  // namespace core
