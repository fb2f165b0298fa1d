// logo_trail_test.cpp -- the logo's breathing sizes and which history entries the logo and
// its echo show on the first frames.
#include "scene/logo_trail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scene_device_fixture.h"

namespace {

// Size and pivot of a drawn, unturned quad, read back from its corners.
struct DrawnSize {
  float width, height, pivotX, pivotY;
  int alpha;
};

DrawnSize SizeOf(const std::vector<TracedVertex>& quad) {
  return DrawnSize{quad[1].x - quad[0].x, quad[2].y - quad[0].y, quad[0].x + 0.5f - 320.0f,
                   quad[0].y + 0.5f - 52.0f, static_cast<int>(quad[0].diffuse >> 24)};
}

class LogoTrailTest : public SceneDeviceTest {
 protected:
  void SetUp() override {
    SceneDeviceTest::SetUp();
    for (TrailEntry& entry : logoTrail) entry = TrailEntry{320.0f, 52.0f, 448.0f, 88.0f};
    trailIndex = 0;
    swingPhase = 0;
    widthPhase = 0.0f;
    heightPhase = 1024.0f;
    logo = &SolidPicture(448, 88, 0xFFFFFFFFu);
  }

  // Composes one frame of the layer; returns the logo and the echo as drawn.
  std::vector<DrawnSize> Frame() {
    DrawLogoTrail(*logo, sceneLayout);
    std::vector<DrawnSize> sizes;
    for (const auto& quad : Quads(TakeTrace())) sizes.push_back(SizeOf(quad));
    return sizes;
  }

  const ImageTexture* logo = nullptr;
};

TEST_F(LogoTrailTest, FirstFrameShowsTheInitialEntriesAndRecordsTheTallestSize) {
  const std::vector<DrawnSize> drawn = Frame();
  ASSERT_EQ(drawn.size(), 2u);
  for (const DrawnSize& copy : drawn) {
    EXPECT_EQ(copy.width, 448.0f);
    EXPECT_EQ(copy.height, 88.0f);
    EXPECT_EQ(copy.pivotX, -224.0f);
    EXPECT_EQ(copy.pivotY, -44.0f);
  }
  EXPECT_EQ(drawn[0].alpha, 255);
  EXPECT_EQ(drawn[1].alpha, 64);
  EXPECT_EQ(logoTrail[0].width, 448.0f);
  EXPECT_EQ(logoTrail[0].height, 100.0f);
  EXPECT_EQ(trailIndex, 1);
}

TEST_F(LogoTrailTest, SecondFrameShowsTheFirstFramesSizeWithAnInitialEcho) {
  Frame();
  const std::vector<DrawnSize> drawn = Frame();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].width, 448.0f);
  EXPECT_EQ(drawn[0].height, 100.0f);
  EXPECT_EQ(drawn[0].pivotY, -50.0f);
  EXPECT_EQ(drawn[1].height, 88.0f);
  EXPECT_EQ(logoTrail[1].width, 450.0f);
  EXPECT_EQ(logoTrail[1].height, 99.0f);
}

TEST_F(LogoTrailTest, FromTheTenthFrameTheEchoLagsTheLogoByEightFrames) {
  std::vector<TrailEntry> computed;  // the size computed on frame n, at index n - 1
  std::vector<DrawnSize> drawn;
  for (int frame = 1; frame <= 40; ++frame) {
    drawn = Frame();
    computed.push_back(logoTrail[(trailIndex - 1) & 15]);
    if (frame < 10) continue;
    const TrailEntry& logoSize = computed[frame - 2];
    const TrailEntry& echoSize = computed[frame - 10];
    EXPECT_EQ(drawn[0].width, logoSize.width) << "frame " << frame;
    EXPECT_EQ(drawn[0].height, logoSize.height) << "frame " << frame;
    EXPECT_EQ(drawn[1].width, echoSize.width) << "frame " << frame;
    EXPECT_EQ(drawn[1].height, echoSize.height) << "frame " << frame;
  }
  for (const TrailEntry& size : computed) {
    EXPECT_GE(size.width, 356.0f);
    EXPECT_LE(size.width, 540.0f);
    EXPECT_GE(size.height, 76.0f);
    EXPECT_LE(size.height, 100.0f);
  }
}

}  // namespace
