// platform.h -- the platform services a program hands its application: the window system,
// the render system factory and the sound system. The entry function of each program (intro,
// introtool, tests) fills them in and passes them to the shell's Create.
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

}  // namespace dx
