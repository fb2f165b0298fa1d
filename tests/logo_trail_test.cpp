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
    logo = &SolidPicture(448, 88, 0xFFFFFFFFu);
  }

  // Composes one frame of the layer; returns the logo and the echo as drawn.
  std::vector<DrawnSize> Frame() {
    trail.Draw(Context(), *logo, scene::kSceneLayout);
    std::vector<DrawnSize> sizes;
    for (const auto& quad : Quads(TakeTrace())) sizes.push_back(SizeOf(quad));
    return sizes;
  }

  const gfx::ImageTexture* logo = nullptr;
  scene::LogoTrail trail;
};

// Frame 1 shows two untouched history entries; frame 2 shows frame 1's size under an
// untouched echo. Each frame records its own size for the frame after.
TEST_F(LogoTrailTest, FirstFramesShowTheInitialEntriesAndRecordTheirSizes) {
  struct Case {
    DrawnSize logoDrawn;
    DrawnSize echoDrawn;
    scene::TrailEntry recorded;
  };
  const Case kCases[] = {
      {{448.0f, 88.0f, -224.0f, -44.0f, 255}, {448.0f, 88.0f, -224.0f, -44.0f, 64}, {320, 52, 448, 100}},
      {{448.0f, 100.0f, -224.0f, -50.0f, 255}, {448.0f, 88.0f, -224.0f, -44.0f, 64}, {320, 52, 450, 99}},
  };
  for (int frame = 0; frame < 2; ++frame) {
    const Case& c = kCases[frame];
    const std::vector<DrawnSize> drawn = Frame();
    ASSERT_EQ(drawn.size(), 2u);
    for (int copy = 0; copy < 2; ++copy) {
      const DrawnSize& want = copy == 0 ? c.logoDrawn : c.echoDrawn;
      EXPECT_EQ(drawn[copy].width, want.width) << "frame " << frame + 1 << " copy " << copy;
      EXPECT_EQ(drawn[copy].height, want.height) << "frame " << frame + 1 << " copy " << copy;
      EXPECT_EQ(drawn[copy].pivotX, want.pivotX) << "frame " << frame + 1 << " copy " << copy;
      EXPECT_EQ(drawn[copy].pivotY, want.pivotY) << "frame " << frame + 1 << " copy " << copy;
      EXPECT_EQ(drawn[copy].alpha, want.alpha) << "frame " << frame + 1 << " copy " << copy;
    }
    EXPECT_EQ(trail.logoTrail[frame].width, c.recorded.width) << "frame " << frame + 1;
    EXPECT_EQ(trail.logoTrail[frame].height, c.recorded.height) << "frame " << frame + 1;
    EXPECT_EQ(trail.trailIndex, frame + 1);
  }
}

TEST_F(LogoTrailTest, FromTheTenthFrameTheEchoLagsTheLogoByEightFrames) {
  std::vector<scene::TrailEntry> computed;  // the size computed on frame n, at index n - 1
  std::vector<DrawnSize> drawn;
  for (int frame = 1; frame <= 40; ++frame) {
    drawn = Frame();
    computed.push_back(trail.logoTrail[(trail.trailIndex - 1) & 15]);
    if (frame < 10) continue;
    const scene::TrailEntry& logoSize = computed[frame - 2];
    const scene::TrailEntry& echoSize = computed[frame - 10];
    EXPECT_EQ(drawn[0].width, logoSize.width) << "frame " << frame;
    EXPECT_EQ(drawn[0].height, logoSize.height) << "frame " << frame;
    EXPECT_EQ(drawn[1].width, echoSize.width) << "frame " << frame;
    EXPECT_EQ(drawn[1].height, echoSize.height) << "frame " << frame;
  }
  for (const scene::TrailEntry& size : computed) {
    EXPECT_GE(size.width, 356.0f);
    EXPECT_LE(size.width, 540.0f);
    EXPECT_GE(size.height, 76.0f);
    EXPECT_LE(size.height, 100.0f);
  }
}

}  // namespace
