// app_main.cpp -- the program's two process-wide objects and the entry function.
#include "app/app_main.h"

#include "app/intro_app.h"
#include "gfx/gif/gif_decoder.h"

namespace {

// Defined in this order in one file, so the decoder is made before the application and
// destroyed after it: the application loads its pictures through it.
GifDecoder gifDecoder;
// The one application object. Its textures are released in Cleanup, before the device.
IntroApp introApp(gifDecoder);

}  // namespace

int IntroEntry(const dx::PlatformServices& services, void* instance) {
  if (introApp.Create(services, instance) < 0) return -1;
  introApp.Run();
  return 0;
}

int IntroStart(const dx::PlatformServices& services, void* instance) {
  if (introApp.Create(services, instance) < 0) return -1;
  introApp.BeginRun();
  return 0;
}

bool IntroStep() {
  if (introApp.RunPass()) return true;
  introApp.Teardown();
  return false;
}

void IntroSetMusicPolledByHost() { introApp.music.stream().SetPolledByHost(); }

void IntroPollMusic() { introApp.music.stream().StreamPoll(); }
