// sine_tables.cpp -- building the sine and cosine tables.
#include "core/sine_tables.h"

#include <cmath>

namespace core {

SineTables::SineTables() {
  // The angle is a single-precision value: each step is added and the sum rounded to float,
  // so the error accumulates (CosineTable[1024] ends up near -0.000004, not 0), and the
  // truncating callers can see that.
  float angle = 0.0f;
  for (int i = 0; i < kAngleSteps; ++i) {
    SineTable[i] = static_cast<float>(std::sin(static_cast<double>(angle)));
    CosineTable[i] = static_cast<float>(std::cos(static_cast<double>(angle)));
    angle = static_cast<float>(static_cast<double>(angle) + 0.0015339807878856412);
  }
  SineTable[0] = 0.0f;
  CosineTable[0] = 1.0f;
}

}  // namespace core
