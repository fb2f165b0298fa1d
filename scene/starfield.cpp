// starfield.cpp -- seeding, moving, projecting and drawing the ball swarm.
#include "scene/starfield.h"

#include "gfx/device_handle.h"
#include "gfx/render_presets.h"
#include "gfx/sprite.h"

void Starfield::Seed(int fieldWidth, int fieldHeight, const float* sineTable, const float* cosineTable) {
  width = fieldWidth;
  height = fieldHeight;
  sine = sineTable;
  cosine = cosineTable;
  centreX = width >> 1;
  centreY = height >> 1;
  count = kStarCount;
  speedX = 0.0f;
  speedY = 0.0f;
  speedZ = 1.0f;
  angle = 0;
  for (int i = 0; i < count; ++i) {
    Star& star = stars[i];
    star.x = static_cast<float>(random.Next() % width - width / 2);
    star.y = static_cast<float>(random.Next() % height - height / 2);
    star.z = static_cast<float>(random.Next() % 255);
    star.sizeShift = random.Next() & 3;
    star.picture = ballPicture;
  }
}

void Starfield::Update() {
  while (angle < 0) angle += 4096;
  angle &= 4095;
  const float s = sine[angle];
  const float c = cosine[angle];
  for (int i = 0; i < count; ++i) {
    Star& star = stars[i];
    // Depth 0 would divide by zero; such a star goes straight to the far plane.
    if (star.z < 1.0f) star.z = 255.0f;
    screenX[i] = static_cast<int>((star.x * c - star.y * s) * 128.0f / star.z) + centreX;
    screenY[i] = static_cast<int>((star.x * s + star.y * c) * 128.0f / star.z) + centreY;
    star.x += speedX;
    star.y += speedY;
    star.z += speedZ;
    if (star.z > 255.0f) {
      star.z = 1.0f;
      star.x = static_cast<float>(random.Next() % width - width / 2);
      star.y = static_cast<float>(random.Next() % height - height / 2);
      star.sizeShift = random.Next() & 3;
      star.picture = ballPicture;
    }
  }
  angle -= 6;
}

int StarBaseSize(float z) { return static_cast<int>(0.2f * (255.0f - z)); }

int StarAlpha(float z) { return static_cast<int>(0.95f * (255.0f - z)); }

void Starfield::DrawStars(const ImageTexture& balls) const {
  for (int i = 0; i < count; ++i) {
    const Star& star = stars[i];
    const int size = StarBaseSize(star.z) >> star.sizeShift;
    // The nearest stars (just respawned) are not drawn.
    if (star.z > 4.0f) {
      DrawSprite(balls, static_cast<float>(screenX[i]), static_cast<float>(screenY[i]), size, size, size >> 1,
                 size >> 1, star.picture * kBallCellSize, 0, kBallCellSize, kBallCellSize, 0,
                 StarAlpha(star.z), 0xFFFFFF);
    }
  }
}

void Starfield::AdvanceBallPictureTimer() {
  ++ballPictureTimer;
  if (ballPictureTimer > kBallPictureFrames) {
    ballPicture = (ballPicture + 1) & 3;
    ballPictureTimer = 0;
  }
}

void DrawStarfield(Starfield& field, const ImageTexture& balls) {
  ApplyBaseRenderStates();
  SetTextureFiltering(true);
  field.Update();
  deviceHandle->SetTexture(0, balls.texture);
  field.DrawStars(balls);
  field.AdvanceBallPictureTimer();
}
