// sine_tables.h -- the sine and cosine tables: 4096 steps a turn. Every rotating or swinging
// effect reads them; indices are masked with 4095 first.
#pragma once

namespace core {

constexpr int kAngleSteps = 4096;
constexpr int kAngleMask = kAngleSteps - 1;
// A quarter turn in angle steps.
constexpr int kQuarterTurn = kAngleSteps / 4;

// Built once on construction from a single-precision running angle, as the show's arithmetic
// does; entry 0 is exactly 0.0 / 1.0. Read-only afterwards: the application owns one and hands
// it to every layer that turns or swings something.
struct SineTables {
  SineTables();

  float SineTable[kAngleSteps];
  float CosineTable[kAngleSteps];
};

}  // namespace core
