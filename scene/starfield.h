// starfield.h -- the bottom layer: 128 ball sprites flying away from the viewer towards the
// screen centre, shrinking and fading, while the whole swarm turns slowly counter-clockwise.
#pragma once

#include <cstdint>

#include "core/lcg_random.h"
#include "core/sine_tables.h"
#include "gfx/draw_context.h"
#include "gfx/image_texture.h"

namespace scene {

struct Star {
  float x;        // across the screen plane, integral, -width/2 .. width/2 - 1
  float y;        // integral, -height/2 .. height/2 - 1
  float z;        // depth, integral; 1..255 after every Update, larger is farther
  int picture;    // cell 0..3 of the ball picture
  int sizeShift;  // how many times the drawn size is halved, 0..3
};

constexpr int kStarCount = 128;
constexpr int kBallCellSize = 64;
// ballPicture advances on every 701st composed frame.
constexpr int kBallPictureFrames = 700;

class Starfield {
 public:
  // Fills the stars from the generator, four draws a star; the field turns by `tables`.
  void Seed(int width, int height, const core::SineTables& tables);
  // Projects every star at its current depth, then moves it one step farther away,
  // respawning it at depth 1 once it passes 255; turns the field by -6.
  void Update();
  // Quads for the stars deeper than 4, in array order, with the ball picture bound.
  void DrawStars(const gfx::DrawContext& context, const gfx::ImageTexture& balls) const;
  // Counts the frame; on every 701st, new stars get the next ball picture.
  void AdvanceBallPictureTimer();
  // The whole layer, first of the frame: base presets with linear filtering, Update, the
  // stars, then the picture timer.
  void Draw(const gfx::DrawContext& context, const gfx::ImageTexture& balls);

  int width;
  int height;
  int centreX;
  int centreY;
  const float* sine;
  const float* cosine;
  int count;
  float speedX;
  float speedY;
  float speedZ;
  int angle;
  int ballPicture = 0;  // what newly spawned stars show; Seed leaves it alone
  Star stars[kStarCount];
  int screenX[kStarCount];
  int screenY[kStarCount];
  int ballPictureTimer = 0;  // 0..700
  core::LcgRandom random;    // the field is the generator's only user
};

// Size and alpha of a star at depth z (> 4), before and independent of its size shift.
int StarBaseSize(float z);
int StarAlpha(float z);

}  // namespace scene
