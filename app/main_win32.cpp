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

#include <cstring>
// clang-format on

namespace {

dx::RenderSystem* CreateRenderSystem(void*, uint32_t sdkVersion) {
  return win32::Direct3DCreate8(sdkVersion);
}

// A window program has no console of its own: "intro VERSION" goes to the standard output the
// caller handed over (a pipe or a file), else to the console of the prompt it was started from
// (which has shown its next prompt already), else into a message box.
void ShowVersion() {
  static const char kLine[] = "intro " INTRO_VERSION "\r\n";
  DWORD written = 0;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE &&
      WriteFile(out, kLine, sizeof kLine - 1, &written, nullptr)) {
    return;
  }
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    out = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    const bool shown =
        out != INVALID_HANDLE_VALUE && WriteFile(out, kLine, sizeof kLine - 1, &written, nullptr);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (shown) return;
  }
  MessageBoxA(nullptr, "intro " INTRO_VERSION, "intro", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  if (std::strcmp(commandLine, "--version") == 0) {
    ShowVersion();
    return 0;
  }
  win32::Win32WindowSystem windowSystem(instance);
  dx::PlatformServices platform;
  platform.window = &windowSystem;
  platform.createRenderSystem = &CreateRenderSystem;
  platform.sound = win32::DirectSoundSystem();
  // A failed start-up returns -1: the process exit code is then 0xFFFFFFFF.
  app::Show show(platform);
  return show.Run(instance);
}
