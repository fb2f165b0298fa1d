// starfield_test.cpp -- seeding, projection, respawn and the depth rules of the ball swarm.
#include "scene/starfield.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/sine_tables.h"
#include "testing/scene_device_fixture.h"

namespace {

// The fixture seeds a fresh field for a 640 by 480 screen before each test, so tests may change
// stars, count or ballPicture freely. The tables are a member because Seed is handed them and the
// projection test reads the same entries for its expected values.
class StarfieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    field = std::make_unique<scene::Starfield>();
    field->Seed(640, 480, tables);
  }

  const core::SineTables tables;
  std::unique_ptr<scene::Starfield> field;
};

TEST_F(StarfieldTest, SeedDrawsFourValuesAStar) {
  EXPECT_EQ(field->count, 128);
  EXPECT_EQ(field->centreX, 320);
  EXPECT_EQ(field->centreY, 240);
  const scene::Star& star0 = field->stars[0];
  EXPECT_EQ(star0.x, -279.0f);
  EXPECT_EQ(star0.y, -13.0f);
  EXPECT_EQ(star0.z, 214.0f);
  EXPECT_EQ(star0.sizeShift, 0);
  const scene::Star& star1 = field->stars[1];
  EXPECT_EQ(star1.x, 289.0f);
  EXPECT_EQ(star1.y, 124.0f);
  EXPECT_EQ(star1.z, 3.0f);
  EXPECT_EQ(star1.sizeShift, 2);
  // 512 values consumed: the next one is the 513th of the sequence.
  core::LcgRandom reference;
  // Four draws for each of the 128 stars make 512. Comparing generator states instead of values
  // exposes one draw too many or too few, which would shift every later respawn.
  for (int i = 0; i < 512; ++i) reference.Next();
  EXPECT_EQ(field->random.state, reference.state);
}

TEST_F(StarfieldTest, FirstUpdateProjectsAtTheSeededDepthThenMovesAway) {
  field->Update();
  // angle 0: (-279, -13) * 128 / 214 = (-166.9, -7.8), truncated toward zero.
  EXPECT_EQ(field->screenX[0], 320 - 166);
  // Both results tell truncation from rounding: -166.9 and -7.8 would round or floor to -167 and
  // -8.
  EXPECT_EQ(field->screenY[0], 240 - 7);
  EXPECT_EQ(field->stars[0].z, 215.0f);
  EXPECT_EQ(field->stars[1].z, 4.0f);
  EXPECT_EQ(field->angle, -6);
}

TEST_F(StarfieldTest, NegativeAngleWrapsBeforeIndexing) {
  field->count = 1;
  field->stars[0] = scene::Star{100.0f, 0.0f, 128.0f, 0, 0};
  field->Update();  // index 0
  // The first update moved the star on to depth 129. Putting it back at 128 makes the scale 128 /
  // 128, so only the rotation shapes the result.
  field->stars[0] = scene::Star{100.0f, 0.0f, 128.0f, 0, 0};
  field->Update();  // stored -6, so index 4090
  EXPECT_EQ(field->screenX[0], static_cast<int>(100.0f * tables.CosineTable[4090] * 128.0f / 128.0f) + 320);
  EXPECT_EQ(field->screenY[0], static_cast<int>(100.0f * tables.SineTable[4090] * 128.0f / 128.0f) + 240);
  // The wrapped index is what gets stored: -6 + 4096 = 4090, and the next step of -6 leaves 4084.
  EXPECT_EQ(field->angle, 4084);
}

TEST_F(StarfieldTest, StarAtDepthZeroIsProjectedFarAndRespawnsInTheSameUpdate) {
  field->count = 1;
  field->ballPicture = 2;
  field->stars[0] = scene::Star{-255.0f, 0.0f, 0.0f, 0, 3};
  // A copy taken before the update replays the respawn's draws. Their order matters: x, then y,
  // then sizeShift, while the depth is set to 1 without a draw.
  core::LcgRandom expected = field->random;
  field->Update();
  // Depth 0 is projected as if it were 255, which avoids a division by zero.
  EXPECT_EQ(field->screenX[0], 320 - 128);  // -255 * 128 / 255
  const scene::Star& star = field->stars[0];
  EXPECT_EQ(star.z, 1.0f);
  EXPECT_EQ(star.x, static_cast<float>(expected.Next() % 640 - 320));
  EXPECT_EQ(star.y, static_cast<float>(expected.Next() % 480 - 240));
  EXPECT_EQ(star.sizeShift, expected.Next() & 3);
  EXPECT_EQ(star.picture, 2);
  EXPECT_EQ(field->random.state, expected.state);
}

TEST_F(StarfieldTest, StarLeavingDepth255RespawnsAtDepthOne) {
  // Two neighbouring depths pin the limit: 254 may still step to 255, while 255 starts over. Only
  // the second star draws, hence three values and not six.
  field->count = 2;
  field->stars[0] = scene::Star{10.0f, 10.0f, 254.0f, 1, 1};
  field->stars[1] = scene::Star{10.0f, 10.0f, 255.0f, 1, 1};
  const uint32_t before = field->random.state;
  field->Update();
  EXPECT_EQ(field->stars[0].z, 255.0f);
  EXPECT_EQ(field->stars[0].x, 10.0f);
  EXPECT_EQ(field->stars[1].z, 1.0f);
  core::LcgRandom expected;
  expected.state = before;
  for (int i = 0; i < 3; ++i) expected.Next();
  EXPECT_EQ(field->random.state, expected.state);
}

TEST(StarDepth, SizeAndAlphaFollowTheWorkedTable) {
  struct Case {
    float z;
    int size;
    int alpha;
  };
  // The rows agree with (255 - z) / 5 for the size and (255 - z) * 0.95 for alpha, each truncated
  // on its own: depth 6 gives 49.8 and 236.55, so 49 and 236.
  const Case kCases[] = {{5, 50, 237},  {6, 49, 236}, {15, 48, 228}, {50, 41, 194}, {100, 31, 147},
                         {200, 11, 52}, {250, 1, 4},  {254, 0, 0},   {255, 0, 0}};
  for (const Case& c : kCases) {
    EXPECT_EQ(scene::StarBaseSize(c.z), c.size) << "z = " << c.z;
    EXPECT_EQ(scene::StarAlpha(c.z), c.alpha) << "z = " << c.z;
  }
  EXPECT_EQ(scene::StarBaseSize(5.0f) >> 3, 6);
}

TEST(BallPictureTimer, ChangesThePictureOnEvery701stFrame) {
  auto field = std::make_unique<scene::Starfield>();
  for (int frame = 1; frame <= 700; ++frame) field->AdvanceBallPictureTimer();
  EXPECT_EQ(field->ballPicture, 0);
  EXPECT_EQ(field->ballPictureTimer, 700);
  // The picture changes on the call that finds the timer at 700, and that call also resets it to
  // 0, so a full period is 701 calls.
  field->AdvanceBallPictureTimer();
  EXPECT_EQ(field->ballPicture, 1);
  EXPECT_EQ(field->ballPictureTimer, 0);
  for (int frame = 0; frame < 3 * 701; ++frame) field->AdvanceBallPictureTimer();
  EXPECT_EQ(field->ballPicture, 0);  // 1, 2, 3, then back to 0
}

class StarfieldLayerTest : public SceneDeviceTest {
 protected:
  void SetUp() override {
    SceneDeviceTest::SetUp();
    field = std::make_unique<scene::Starfield>();
    field->Seed(640, 480, tables_);
    // Cut down after seeding so that Draw handles just the three stars the tests place by hand.
    field->count = 3;
  }

  std::unique_ptr<scene::Starfield> field;
};

TEST_F(StarfieldLayerTest, DrawsStarsDeeperThanFourAfterTheBaseStates) {
  // At x = y = 0 a star stays on the screen centre whatever the angle or depth, so quad positions
  // depend on size and pivot alone.
  field->stars[0] = scene::Star{0.0f, 0.0f, 4.0f, 0, 3};    // depth 5 after the update: size 50 >> 3
  field->stars[1] = scene::Star{0.0f, 0.0f, 3.0f, 1, 0};    // depth 4: not drawn
  field->stars[2] = scene::Star{0.0f, 0.0f, 249.0f, 3, 0};  // depth 250: size 1, pivot 0, alpha 4
  const gfx::ImageTexture& balls = SolidPicture(256, 64, 0xFFFFFFFFu);
  field->Draw(Context(), balls);
  const std::vector<std::string> lines = TakeTrace();
  ASSERT_EQ(lines.size(), 19u + 2u + 1u + 2u * 2u);
  EXPECT_EQ(lines[0], "SetTextureStageState 0 COLOROP 4");
  EXPECT_EQ(lines[19], "SetTextureStageState 0 MAGFILTER 2");
  EXPECT_EQ(lines[21], "SetTexture 0 tex1");
  const auto quads = Quads(lines);
  ASSERT_EQ(quads.size(), 2u);
  // Size 6, pivot 3 at the centre (320, 240); cell 0 of the picture.
  EXPECT_EQ(quads[0][0].x, 316.5f);
  // The left edge is 320 - 3 - 0.5 = 316.5, and the right edge lies one size, 6, further on.
  EXPECT_EQ(quads[0][3].x, 322.5f);
  EXPECT_EQ(quads[0][0].diffuse, 0xEDFFFFFFu);  // alpha 237
  EXPECT_EQ(quads[0][0].u, 0.0f);
  // Size 1, pivot 0; cell 3.
  EXPECT_EQ(quads[1][0].x, 319.5f);
  EXPECT_EQ(quads[1][3].x, 320.5f);
  EXPECT_EQ(quads[1][0].diffuse, 0x04FFFFFFu);
  // The 256-pixel picture holds four cells side by side, so cell 3 starts at 3 / 4 of its width.
  EXPECT_EQ(quads[1][0].u, 0.75f);
}

// The picture changes after the stars have moved, so a star respawned on the 701st frame
// still takes the old picture and the first new ones are born on frame 702.
TEST_F(StarfieldLayerTest, PictureChangeOnThe701stFrameReachesStarsBornAfterIt) {
  const gfx::ImageTexture& balls = SolidPicture(256, 64, 0xFFFFFFFFu);
  // One Draw from here is the 701st frame, since Draw both moves the stars and advances the timer.
  field->ballPictureTimer = 700;
  field->stars[0].z = 255.0f;
  field->Draw(Context(), balls);
  EXPECT_EQ(field->ballPicture, 1);
  EXPECT_EQ(field->stars[0].z, 1.0f);
  EXPECT_EQ(field->stars[0].picture, 0);
  field->stars[1].z = 255.0f;
  field->Draw(Context(), balls);
  EXPECT_EQ(field->stars[1].z, 1.0f);
  EXPECT_EQ(field->stars[1].picture, 1);
}

}  // namespace
