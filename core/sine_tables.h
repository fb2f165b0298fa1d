// sine_tables.h -- the process-wide sine and cosine tables: 4096 steps a turn.
// Every rotating or swinging effect reads them; indices are masked with 4095 first.
#pragma once

constexpr int kAngleSteps = 4096;
constexpr int kAngleMask = kAngleSteps - 1;

extern float SineTable[kAngleSteps];
extern float CosineTable[kAngleSteps];

// Builds both tables from a single-precision running angle, as the show's arithmetic
// does; entry 0 is exactly 0.0 / 1.0.
void BuildSineTables();
