// main_intro.cpp -- the show on Linux: an SDL2 window and keyboard, the software render device
// presenting into that window, SDL2 audio for the music, and the shared entry function.
#include <cstdio>
#include <cstring>

#include "app/app_main.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_frame_presenter.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_window_system.h"
#include "platform/soft/soft_device.h"

namespace {

sdl::SdlFramePresenter* framePresenter = nullptr;

dx::RenderSystem* Direct3DCreate8(uint32_t sdkVersion) {
  if (sdkVersion != dx::D3D_SDK_VERSION) return nullptr;
  return soft::CreateSoftwareRenderSystem(framePresenter);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("intro %s\n", INTRO_VERSION);
    return 0;
  }
  sdl::SdlFramePresenter presenter;
  sdl::SdlWindowSystem windowSystem(&presenter);
  framePresenter = &presenter;
  dx::PlatformServices platform;
  platform.window = &windowSystem;
  platform.direct3DCreate8 = &Direct3DCreate8;
  // Without an audio device the stream is simply not ready and the show runs silent.
  platform.sound = sdl::SdlSoundSystem();
  // A failed start-up returns -1: the process ends with status 255.
  const int result = IntroEntry(platform, nullptr);
  framePresenter = nullptr;
  return result;
}
