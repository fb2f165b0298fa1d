// balls.cpp -- sphere shading for the ball sprites. Each ball maps one lighting value
// through its own colour ramp (shadow, body, light, highlight), 63 steps a ball, so the four
// ramps share the picture's palette exactly and need no colour reduction.
#include "tools/makeart/balls.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

constexpr int kLevels = 63;
constexpr float kRadius = 30.5f;

struct Rgb {
  float r, g, b;
};

struct Ramp {
  Rgb stops[5];  // at lighting 0, 0.3, 0.55, 0.8, 1
};

const Ramp kRamps[kBallCount] = {
    {{{4, 6, 34}, {14, 40, 150}, {40, 110, 245}, {150, 200, 255}, {255, 255, 255}}},     // blue
    {{{22, 24, 32}, {88, 92, 108}, {160, 166, 182}, {218, 224, 236}, {255, 255, 255}}},  // silver
    {{{36, 2, 6}, {150, 14, 26}, {235, 50, 50}, {255, 160, 140}, {255, 255, 255}}},      // red
    {{{44, 22, 0}, {185, 110, 0}, {250, 200, 20}, {255, 240, 150}, {255, 255, 255}}},    // yellow
};

uint32_t RampColour(const Ramp& ramp, int level) {
  const float positions[5] = {0.0f, 0.3f, 0.55f, 0.8f, 1.0f};
  const float t = static_cast<float>(level) / (kLevels - 1);
  int i = 0;
  while (i < 3 && t > positions[i + 1]) ++i;
  const float k = (t - positions[i]) / (positions[i + 1] - positions[i]);
  const Rgb& a = ramp.stops[i];
  const Rgb& b = ramp.stops[i + 1];
  return PackRgb(a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k);
}

// Lighting of the sphere point under pixel offset (dx, dy) from the centre, in radii.
float Lighting(float dx, float dy) {
  const float nz = std::sqrt(std::max(0.0f, 1.0f - dx * dx - dy * dy));
  const float lx = -0.48f, ly = -0.62f, lz = 0.62f;  // from the upper left, in front
  const float diffuse = std::max(0.0f, dx * lx + dy * ly + nz * lz);
  // Mirror direction of the light about the normal, against the viewer's (0, 0, 1).
  const float nl = dx * lx + dy * ly + nz * lz;
  const float rz = 2.0f * nl * nz - lz;
  const float specular = PowInt(std::max(0.0f, rz), 20);
  const float sheen = PowInt(std::max(0.0f, rz), 4);
  // A faint bounce light from below right keeps the shadow side round.
  const float bounce = std::max(0.0f, dx * 0.5f + dy * 0.6f) * (1.0f - nz) * 0.4f;
  const float value = 0.08f + 0.5f * diffuse + 0.12f * sheen + bounce + 0.6f * specular;
  return std::min(1.0f, value);
}

}  // namespace

ArtPicture BuildBalls() {
  ArtPicture picture(kBallCell * kBallCount, kBallCell, 0x000000);
  const float centre = kBallCell * 0.5f;
  for (int ball = 0; ball < kBallCount; ++ball) {
    for (int y = 0; y < kBallCell; ++y) {
      for (int x = 0; x < kBallCell; ++x) {
        const float dx = (x + 0.5f - centre) / kRadius, dy = (y + 0.5f - centre) / kRadius;
        if (dx * dx + dy * dy > 1.0f) continue;
        const int level = static_cast<int>(Lighting(dx, dy) * (kLevels - 1) + 0.5f);
        picture.At(ball * kBallCell + x, y) = AvoidKey(RampColour(kRamps[ball], level), picture.key);
      }
    }
  }
  return picture;
}

}  // namespace tools
