// scene_layout.h -- the record that places the layers of the scene. Fields 0-6 never change;
// pageFade is counted down by the pages while they cross-fade.
#pragma once

#include <cstdint>

namespace scene {

struct SceneLayout {
  int32_t topBandHeight;     // rows 0..113 are the top black band
  int32_t bottomBandTop;     // first row of the bottom black band
  int32_t bottomBandHeight;  // 382 + 98 = 480
  int32_t scrollerY;         // screen y of the scroller glyph centres
  int32_t logoBaseHeight;    // mean drawn height of the logo
  int32_t logoHeightSwing;   // amplitude of the logo's height swing
  int32_t signatureY;        // screen y of the signature picture's centre
  int32_t pageFade;          // menu/credits cross-fade level
};

// The record as the show starts: the application's copy begins as this.
constexpr SceneLayout kSceneLayout = {114, 382, 98, 420, 88, 12, 382, 255};

}  // namespace scene
