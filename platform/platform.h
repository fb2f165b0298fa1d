// platform.h -- the platform services a program hands its show: the window system, the render
// system factory and the sound system. Each program (intro, introtool, the web page, the tests,
// the benchmarks) fills them in for the show it makes.
#pragma once

#include <cstdint>

#include "platform/render_device.h"
#include "platform/window_system.h"

namespace dx {

class SoundSystem;

// Direct3DCreate8 with the program's context: the render system, or null when there is none.
using RenderSystemFactory = RenderSystem* (*)(void* context, uint32_t sdkVersion);

struct PlatformServices {
  WindowSystem* window = nullptr;
  // Makes the render system when the show starts, called with renderContext.
  RenderSystemFactory createRenderSystem = nullptr;
  void* renderContext = nullptr;
  // The sound device factory, or null for a show without sound.
  SoundSystem* sound = nullptr;
};

}  // namespace dx
