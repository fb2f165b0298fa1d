// platform.h -- the process-wide platform services the portable core reaches through.
// The entry function of each program (intro, introtool, tests) fills them in before
// the application is created.
#pragma once

#include <cstdint>

#include "platform/render_device.h"
#include "platform/window_system.h"

namespace dx {

class SoundSystem;

struct PlatformServices {
  WindowSystem* window = nullptr;
  // Direct3DCreate8: the render system, or null.
  RenderSystem* (*direct3DCreate8)(uint32_t sdkVersion) = nullptr;
  // The sound device factory, or null for a show without sound.
  SoundSystem* sound = nullptr;
};

PlatformServices& Platform();

}  // namespace dx
