// core_test.cpp -- the core every layer shares: the sine tables' single-precision running
// angle, the projection of the screen onto clip space, and the swarm's random sequence.
#include <gtest/gtest.h>

#include "core/lcg_random.h"
#include "core/projection.h"
#include "core/sine_tables.h"

namespace {

TEST(SineTables, EntriesFollowTheSinglePrecisionRunningAngle) {
  const core::SineTables tables;
  const float* SineTable = tables.SineTable;
  const float* CosineTable = tables.CosineTable;
  EXPECT_EQ(SineTable[0], 0.0f);
  EXPECT_EQ(CosineTable[0], 1.0f);
  EXPECT_NEAR(SineTable[1024], 1.0f, 1e-6f);
  EXPECT_NEAR(CosineTable[2048], -1.0f, 1e-6f);
  // The accumulated rounding of the float angle leaves the quarter turn slightly past 90 degrees.
  EXPECT_LT(CosineTable[1024], 0.0f);
  EXPECT_GT(CosineTable[1024], -0.00001f);
}

TEST(Projection, MapsTheScreenOntoClipSpace) {
  const core::Matrix m = core::OrthoOffCenterMatrix(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f);
  struct Case {
    float x, y, clipX, clipY;
  };
  for (const Case& c : {Case{0, 0, -1, 1}, Case{320, 240, 0, 0}, Case{640, 480, 1, -1}}) {
    EXPECT_FLOAT_EQ(c.x * m.m[0][0] + m.m[3][0], c.clipX);
    EXPECT_FLOAT_EQ(c.y * m.m[1][1] + m.m[3][1], c.clipY);
  }
  EXPECT_EQ(m.m[0][0], 1.0f / 320.0f);
  EXPECT_EQ(m.m[1][1], -1.0f / 240.0f);
  EXPECT_EQ(m.m[2][2], 1.0f);
  EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST(LcgRandom, ReproducesTheRuntimeSequenceFromSeedOne) {
  core::LcgRandom random;
  const int kExpected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int value : kExpected) EXPECT_EQ(random.Next(), value);
}

}  // namespace
