// main_web.cpp -- the show inside a web page: the page's script calls these exports. It starts
// the show, runs one pass of the run loop per composed frame, hands in keys, takes the finished
// frame, and pulls the music for its Web Audio node. Starting again makes a new show.
#include <emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "app/page_hand_over.h"
#include "app/release_content.h"
#include "app/show.h"
#include "platform/platform.h"
#include "platform/soft/soft_device.h"
#include "platform/web/web_frame_presenter.h"
#include "platform/web/web_sound.h"
#include "platform/web/web_window_system.h"

namespace {

// The page's one host: the exports below have no other way to reach it.
struct WebHost {
  web::WebFramePresenter framePresenter;
  // Made anew with each show, so no quit or key of the show before carries over.
  std::unique_ptr<web::WebWindowSystem> windowSystem;
  std::unique_ptr<app::Show> show;
  // What the show draws and plays (views into the release pack), and its start line.
  app::ShowContent content;
  bool running = false;
};
WebHost host;

// The context is the page's frame presenter.
dx::RenderSystem* CreateRenderSystem(void* presenter, uint32_t sdkVersion) {
  if (sdkVersion != dx::D3D_SDK_VERSION) return nullptr;
  return soft::CreateSoftwareRenderSystem(static_cast<web::WebFramePresenter*>(presenter));
}

// --- The maker's release: the page hands in the pack it carries before each start; a damaged
// one is not used, and the page shows the reason.
std::vector<uint8_t> releasePack;
std::string releaseMessage;

app::ShowContent PageRelease() {
  app::ShowContent content;
  std::string why;
  releaseMessage.clear();
  if (app::UseReleasePack(releasePack.data(), releasePack.size(), &content, &why) ==
      app::ReleaseState::kDamaged) {
    releaseMessage = app::DamagedReleaseLine(why);
  }
  return content;
}

}  // namespace

extern "C" {

// Room for the page's release pack of `size` bytes; the page writes it there before
// intro_start.
EMSCRIPTEN_KEEPALIVE uint8_t* intro_release_buffer(int size) {
  releasePack.assign(size > 0 ? static_cast<size_t>(size) : 0, 0);
  return releasePack.data();
}

// Why the page's release pack was not used (a NUL-terminated line), or an empty string.
EMSCRIPTEN_KEEPALIVE const char* intro_release_message() { return releaseMessage.c_str(); }
// --- end of the release block.

// The release's title (the text block's, as the menu shows it), NUL-terminated: the page's name
// in the browser's tab.
EMSCRIPTEN_KEEPALIVE const char* intro_title() {
  static std::string title;
  title = app::ProgramTitle();
  return title.c_str();
}

// 0 once the show runs, -1 when it could not start. A show still running is ended first.
EMSCRIPTEN_KEEPALIVE int intro_start() {
  host.show.reset();
  host.running = false;
  host.windowSystem = std::make_unique<web::WebWindowSystem>();
  dx::PlatformServices platform;
  platform.window = host.windowSystem.get();
  platform.createRenderSystem = &CreateRenderSystem;
  platform.renderContext = &host.framePresenter;
  platform.sound = web::WebSoundSystem();
  host.content = PageRelease();
  host.show = std::make_unique<app::Show>(platform, host.content);
  // The page has one thread: its audio node polls the stream after every pull.
  host.show->SetMusicPolledByHost();
  host.running = host.show->Start(nullptr) == 0;
  return host.running ? 0 : -1;
}

// One pass (one composed frame); 0 once the show has ended (ESC, or the end of the exit fade).
EMSCRIPTEN_KEEPALIVE int intro_step() {
  if (host.running) host.running = host.show->Step();
  return host.running ? 1 : 0;
}

// Once the show has ended through its pages, what the page hands on (app/page_hand_over.h);
// an empty text after ESC, or while the show runs.
std::string handOver;
EMSCRIPTEN_KEEPALIVE const char* intro_hand_over() {
  handOver = host.show && !host.running ? app::PageHandOver(*host.show, host.content) : std::string();
  return handOver.c_str();
}

// The latest frame: 640 x 480 canvas pixels (R, G, B, A bytes).
EMSCRIPTEN_KEEPALIVE const uint8_t* intro_frame_pixels() { return host.framePresenter.CanvasPixels(); }

// A key went down (1) or up (0); the virtual-key number as the desktop reads it.
EMSCRIPTEN_KEEPALIVE void intro_key(int virtualKey, int down) {
  if (host.windowSystem) host.windowSystem->KeyEvent(virtualKey, down != 0);
}

EMSCRIPTEN_KEEPALIVE void intro_release_keys() {
  if (host.windowSystem) host.windowSystem->ReleaseAllKeys();
}

// The next `frames` stereo frames of the music (16-bit, interleaved), silence when none plays.
// The play position moved on, so the stream refills a half it has finished with.
EMSCRIPTEN_KEEPALIVE const int16_t* intro_audio_pull(int frames) {
  const int16_t* samples = web::PullSound(frames);
  if (web::SoundPlaying() && host.running) host.show->PollMusic();
  return samples;
}

EMSCRIPTEN_KEEPALIVE int intro_audio_max_frames() { return web::kMaxPullFrames; }

// --- Pointer input: what the page asks to turn a tap or a click into the keys it stands for. ---

// The list index of the option row under picture point (x, y) while the menu takes keys, or -1.
EMSCRIPTEN_KEEPALIVE int intro_menu_row_at(int x, int y) {
  return host.running ? host.show->OptionRowAt(x, y) : -1;
}

// The list index of the highlighted row while the menu takes keys, or -1.
EMSCRIPTEN_KEEPALIVE int intro_menu_highlighted_row() {
  return host.running ? host.show->HighlightedOptionRow() : -1;
}

// A key held (1) or let go (0) on the pointer's behalf, for whole passes, like a key script's.
EMSCRIPTEN_KEEPALIVE void intro_hold_key(int virtualKey, int held) {
  if (host.windowSystem) host.windowSystem->HoldKey(virtualKey, held != 0);
}

}  // extern "C"
