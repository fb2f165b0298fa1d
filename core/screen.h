// screen.h -- the show's one screen size: the back buffer, the projection and every layer
// that spans the screen use these.
#pragma once

namespace core {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// The centre of the screen, where the ring and the swarm turn about.
constexpr float kScreenCentreX = kScreenWidth / 2.0f;
constexpr float kScreenCentreY = kScreenHeight / 2.0f;

}  // namespace core
