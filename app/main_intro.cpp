// main_intro.cpp -- the show on Linux: an SDL2 window and keyboard, the software render device
// presenting into that window, SDL2 audio for the music; when the show ends through its pages,
// the program the release's start line names takes the process over.
#include <cstdio>
#include <string>
#include <vector>

#include "app/hand_over.h"
#include "app/intro_options.h"
#include "app/release_content.h"
#include "app/show.h"
#include "platform/platform.h"
#include "platform/program_file.h"
#include "platform/sdl/sdl_frame_presenter.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_window_system.h"
#include "platform/soft/soft_device.h"

namespace {

// The context is the window's frame presenter.
dx::RenderSystem* CreateRenderSystem(void* presenter, uint32_t sdkVersion) {
  if (sdkVersion != dx::D3D_SDK_VERSION) return nullptr;
  return soft::CreateSoftwareRenderSystem(static_cast<sdl::SdlFramePresenter*>(presenter));
}

}  // namespace

int main(int argc, char** argv) {
  const app::IntroAnswer answer =
      app::ReadIntroArguments("intro", std::vector<std::string>(argv + 1, argv + argc));
  if (!answer.startShow) {
    std::fputs(answer.text.c_str(), answer.isError ? stderr : stdout);
    return answer.status;
  }
  // A release pack after the program's file brings the maker's pictures, song and ring text;
  // a damaged one is named on standard error and the show goes on with its own.
  std::vector<uint8_t> pack;
  std::string why;
  app::ShowContent content;
  if (!dx::ReadProgramReleasePack(&pack, &why) ||
      app::UseReleasePack(pack.data(), pack.size(), &content, &why) == app::ReleaseState::kDamaged) {
    std::fprintf(stderr, "intro: %s\n", app::DamagedReleaseLine(why).c_str());
  }
  std::string choices;
  {
    sdl::SdlFramePresenter presenter;
    sdl::SdlWindowSystem windowSystem(&presenter);
    dx::PlatformServices platform;
    platform.window = &windowSystem;
    platform.createRenderSystem = &CreateRenderSystem;
    platform.renderContext = &presenter;
    // Without an audio device the stream is simply not ready and the show runs silent.
    platform.sound = sdl::SdlSoundSystem();
    // A failed start-up returns -1: the process ends with status 255.
    app::Show show(platform, content);
    const int result = show.Run(nullptr);
    if (result != 0 || !show.EndedThroughPages()) return result;
    choices = show.Choices();
  }
  // The window and the sound are gone before the hand-over: the started program gets the screen.
  std::string line;
  const int status = app::HandOver("intro", app::StartWords(content), choices, &line);
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
  return status;
}
