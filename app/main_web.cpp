// main_web.cpp -- the show inside a web page: the page's script calls these exports. It starts
// the show, runs one pass of the run loop per composed frame, hands in keys, takes the finished
// frame, and pulls the music for its Web Audio node. A new show is a new module instance.
#include <emscripten.h>

#include "app/app_main.h"
#include "platform/platform.h"
#include "platform/soft/soft_device.h"
#include "platform/web/web_frame_presenter.h"
#include "platform/web/web_sound.h"
#include "platform/web/web_window_system.h"

namespace {

web::WebFramePresenter framePresenter;
web::WebWindowSystem windowSystem;
bool running = false;

dx::RenderSystem* Direct3DCreate8(uint32_t sdkVersion) {
  if (sdkVersion != dx::D3D_SDK_VERSION) return nullptr;
  return soft::CreateSoftwareRenderSystem(&framePresenter);
}

}  // namespace

extern "C" {

// 0 once the show runs, -1 when it could not start.
EMSCRIPTEN_KEEPALIVE int intro_start() {
  dx::PlatformServices platform;
  platform.window = &windowSystem;
  platform.direct3DCreate8 = &Direct3DCreate8;
  platform.sound = web::WebSoundSystem();
  // The page has one thread: its audio node polls the stream after every pull.
  IntroSetMusicPolledByHost();
  running = IntroStart(platform, nullptr) == 0;
  return running ? 0 : -1;
}

// One pass (one composed frame); 0 once the show has ended (ESC, or the end of the exit fade).
EMSCRIPTEN_KEEPALIVE int intro_step() {
  if (running) running = IntroStep();
  return running ? 1 : 0;
}

// The latest frame: 640 x 480 canvas pixels (R, G, B, A bytes).
EMSCRIPTEN_KEEPALIVE const uint8_t* intro_frame_pixels() { return framePresenter.CanvasPixels(); }

// A key went down (1) or up (0); the virtual-key number as the desktop reads it.
EMSCRIPTEN_KEEPALIVE void intro_key(int virtualKey, int down) {
  windowSystem.KeyEvent(virtualKey, down != 0);
}

EMSCRIPTEN_KEEPALIVE void intro_release_keys() { windowSystem.ReleaseAllKeys(); }

// The next `frames` stereo frames of the music (16-bit, interleaved), silence when none plays.
// The play position moved on, so the stream refills a half it has finished with.
EMSCRIPTEN_KEEPALIVE const int16_t* intro_audio_pull(int frames) {
  const int16_t* samples = web::PullSound(frames);
  if (web::SoundPlaying()) IntroPollMusic();
  return samples;
}

EMSCRIPTEN_KEEPALIVE int intro_audio_max_frames() { return web::kMaxPullFrames; }

}  // extern "C"
