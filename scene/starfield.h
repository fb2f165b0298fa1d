// starfield.h -- the bottom layer: 128 ball sprites flying away from the viewer towards the
// screen centre, shrinking and fading, while the whole swarm turns slowly counter-clockwise.
#pragma once

#include <cstdint>

#include "gfx/image_texture.h"
#include "core/lcg_random.h"

struct Star {
  float x;        // across the screen plane, integral, -width/2 .. width/2 - 1
  float y;        // integral, -height/2 .. height/2 - 1
  float z;        // depth, integral; 1..255 after every Update, larger is farther
  int picture;    // cell 0..3 of the ball picture
  int sizeShift;  // how many times the drawn size is halved, 0..3
};

constexpr int kStarCapacity = 2000;
constexpr int kStarCount = 128;
constexpr int kBallCellSize = 64;
// ballPicture advances on every 701st composed frame.
constexpr int kBallPictureFrames = 700;

class Starfield {
 public:
  // Fills the first kStarCount stars from the generator, four draws a star.
  void Seed(int width, int height, const float* sine, const float* cosine);
  // Projects every star at its current depth, then moves it one step farther away,
  // respawning it at depth 1 once it passes 255; turns the field by -6.
  void Update();
  // Quads for the stars deeper than 4, in array order, with the ball picture bound.
  void DrawStars(const ImageTexture& balls) const;
  // Counts the frame; on every 701st, new stars get the next ball picture.
  void AdvanceBallPictureTimer();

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
  Star stars[kStarCapacity];
  int screenX[kStarCapacity];
  int screenY[kStarCapacity];
  int ballPictureTimer = 0;  // 0..700
  LcgRandom random;          // the field is the generator's only user
};

// Size and alpha of a star at depth z (> 4), before and independent of its size shift.
int StarBaseSize(float z);
int StarAlpha(float z);

// The whole layer, first of the frame: base presets with linear filtering, Update, the
// stars, then the picture timer.
void DrawStarfield(Starfield& field, const ImageTexture& balls);
