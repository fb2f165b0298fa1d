// exit_fade.h -- the end of the intro: once the exit has been requested the whole picture
// darkens to black over 128 frames while the scene keeps running, then the quit is posted.
#pragma once

#include <cstdint>

#include "platform/render_device.h"
#include "platform/window_system.h"

namespace scene {

// Blends every pixel of the screen with black, alpha/255 being black's weight (low 8 bits).
void DrawFadeOverlay(dx::RenderDevice& device, int alpha);

class ExitFade {
 public:
  // One frame of the fade: the overlay at fadeLevel, or, once the level has passed 254, the
  // quit request (PostQuitMessage(0) on `window`) and no overlay.
  void Step(dx::RenderDevice& device, dx::WindowSystem& window);

  // Alpha of the black overlay: 0, 2, ..., 254 on the fade's 128 frames, then 256.
  int32_t fadeLevel = 0;
  // Set when the fade has run its course and posted the quit.
  bool quitPosted = false;
};

}  // namespace scene
