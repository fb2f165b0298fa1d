// balls.h -- the ball picture: four glossy balls (blue, silver, red, yellow) in 64x64
// cells on the black colour key, shaded in code.
#pragma once

#include "tools/makeart/picture.h"

namespace tools {

constexpr int kBallCell = 64;
constexpr int kBallCount = 4;

ArtPicture BuildBalls();

}  // namespace tools
