// main_win32.cpp -- the show on Windows: a Win32 window and keyboard, the Direct3D 8 device,
// DirectSound.
// clang-format off
// Our headers first: they name constants that the platform headers define as macros.
#include "app/show.h"
#include "platform/platform.h"
#include "platform/win32/d3d8_render_system.h"
#include "platform/win32/dsound_system.h"
#include "platform/win32/win32_window_system.h"

#include <windows.h>

// clang-format on

namespace {

dx::RenderSystem* CreateRenderSystem(void*, uint32_t sdkVersion) {
  return win32::Direct3DCreate8(sdkVersion);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  win32::Win32WindowSystem windowSystem(instance);
  dx::PlatformServices platform;
  platform.window = &windowSystem;
  platform.createRenderSystem = &CreateRenderSystem;
  platform.sound = win32::DirectSoundSystem();
  // A failed start-up returns -1: the process exit code is then 0xFFFFFFFF.
  app::Show show(platform);
  return show.Run(instance);
}
