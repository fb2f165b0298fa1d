// starfield.cpp -- seeding, moving, projecting and drawing the ball swarm.
#include "scene/starfield.h"

#include "gfx/render_presets.h"
#include "gfx/sprite.h"

namespace scene {

namespace {

// A whole coordinate across `extent` centred on 0, in integer arithmetic: -extent/2 ..
// extent/2 - 1 for an even extent.
int RandomOffset(core::LcgRandom& random, int extent) {
  // The extent must not be zero because it is the divisor below. An odd extent is symmetric: 5
  // gives -2 to 2.
  const int half = extent / 2;
  return random.Next() % extent - half;
}

}  // namespace

// Must run before the first Update or Draw, since the stars, table pointers and speeds have no
// other initial values. The sine and cosine pointers are kept, so the tables must outlive the
// field.
void Starfield::Seed(int fieldWidth, int fieldHeight, const core::SineTables& tables) {
  width = fieldWidth;
  height = fieldHeight;
  sine = tables.SineTable;
  cosine = tables.CosineTable;
  centreX = width >> 1;
  centreY = height >> 1;
  count = kStarCount;
  speedX = 0.0f;
  speedY = 0.0f;
  speedZ = 1.0f;
  angle = 0;
  for (int i = 0; i < count; ++i) {
    Star& star = stars[i];
    // All draws come from one generator, so changing their order changes the whole field.
    star.x = static_cast<float>(RandomOffset(random, width));
    star.y = static_cast<float>(RandomOffset(random, height));
    star.z = static_cast<float>(random.Next() % 255);
    star.sizeShift = random.Next() & 3;
    star.picture = ballPicture;
  }
}

void Starfield::Update() {
  while (angle < 0) angle += core::kAngleSteps;
  angle &= core::kAngleMask;
  const float s = sine[angle];
  const float c = cosine[angle];
  for (int i = 0; i < count; ++i) {
    Star& star = stars[i];
    // Depth 0 would divide by zero; such a star goes straight to the far plane.
    if (star.z < 1.0f) star.z = 255.0f;
    // Turns the star about the centre, then scales by 128 / z: an unrotated x of 100 lands 200
    // pixels out at depth 64 and 100 at depth 128.
    screenX[i] = static_cast<int>((star.x * c - star.y * s) * 128.0f / star.z) + centreX;
    screenY[i] = static_cast<int>((star.x * s + star.y * c) * 128.0f / star.z) + centreY;
    star.x += speedX;
    star.y += speedY;
    star.z += speedZ;
    // The position just stored belongs to the old star, but depth 1 keeps DrawStars from showing
    // it. The next Update projects the new one.
    if (star.z > 255.0f) {
      star.z = 1.0f;
      star.x = static_cast<float>(RandomOffset(random, width));
      star.y = static_cast<float>(RandomOffset(random, height));
      star.sizeShift = random.Next() & 3;
      star.picture = ballPicture;
    }
  }
  // A full turn takes about 683 frames; the negative angle is brought back into range by the next
  // Update.
  angle -= 6;
}

// Depth 5 gives 50 and depth 255 gives 0. Update keeps z at or below 255, so the result is not
// negative when DrawStars shifts it.
int StarBaseSize(float z) { return static_cast<int>(0.2f * (255.0f - z)); }

int StarAlpha(float z) { return static_cast<int>(0.95f * (255.0f - z)); }

void Starfield::DrawStars(const gfx::DrawContext& context, const gfx::ImageTexture& balls) const {
  for (int i = 0; i < count; ++i) {
    const Star& star = stars[i];
    // The size uses the depth after this frame's step, while the screen position was projected
    // before it. At depth 5 a shift of 3 turns 50 into 6.
    const int size = StarBaseSize(star.z) >> star.sizeShift;
    // The nearest stars (just respawned) are not drawn.
    if (star.z > 4.0f) {
      gfx::SpriteQuad quad;
      quad.x = static_cast<float>(screenX[i]);
      quad.y = static_cast<float>(screenY[i]);
      quad.width = size;
      quad.height = size;
      quad.pivotX = size >> 1;
      quad.pivotY = size >> 1;
      quad.srcX = star.picture * kBallCellSize;
      quad.srcWidth = kBallCellSize;
      quad.srcHeight = kBallCellSize;
      quad.alpha = StarAlpha(star.z);
      gfx::DrawSprite(context, balls, quad);
    }
  }
}

void Starfield::AdvanceBallPictureTimer() {
  ++ballPictureTimer;
  if (ballPictureTimer > kBallPictureFrames) {
    // Stars in flight keep their picture, so the change spreads through the swarm as they respawn.
    ballPicture = (ballPicture + 1) & 3;
    ballPictureTimer = 0;
  }
}

void Starfield::Draw(const gfx::DrawContext& context, const gfx::ImageTexture& balls) {
  gfx::ApplyBaseRenderStates(context.device);
  gfx::SetTextureFiltering(context.device, gfx::TextureFilter::Linear);
  // Update must precede DrawStars, which reads the screen positions it stores.
  Update();
  context.device.SetTexture(0, balls.texture);
  DrawStars(context, balls);
  AdvanceBallPictureTimer();
}

}  // namespace scene
