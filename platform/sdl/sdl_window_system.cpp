// sdl_window_system.cpp -- window, events, keyboard and cursor on SDL2.
#include "platform/sdl/sdl_window_system.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/sdl/muted_stderr.h"
#include "platform/sdl/sdl_frame_presenter.h"
#include "platform/soft/soft_device.h"

namespace sdl {

namespace {

constexpr int kWidth = soft::kBackBufferWidth;
constexpr int kHeight = soft::kBackBufferHeight;

// SDL falls back to these when there is no display at all; a show nobody can see is an error.
bool IsInvisibleDriver(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                    std::strcmp(driver, "evdev") == 0);
}

int VirtualKey(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      return dx::VK_ESCAPE;
    case SDL_SCANCODE_UP:
      return dx::VK_UP;
    case SDL_SCANCODE_DOWN:
      return dx::VK_DOWN;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return dx::VK_RETURN;
    case SDL_SCANCODE_SPACE:
      return dx::VK_SPACE;
    default:
      return 0;
  }
}

// SDL tries every video driver it has; the client libraries of the ones that find nothing
// print their own complaints.
bool StartVideo() {
  const MutedStandardError muted;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace

SdlWindowSystem::SdlWindowSystem(SdlFramePresenter* presenter) : presenter_(presenter) {}

SdlWindowSystem::~SdlWindowSystem() { Shutdown(); }

void SdlWindowSystem::Shutdown() {
  if (presenter_) presenter_->Close();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last user of SDL also lets go of what SDL keeps for the whole process (its
    // session-bus connection among others).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
  videoStarted_ = false;
}

bool SdlWindowSystem::RegisterWindowClass(const char* className, dx::WindowProcedure procedure,
                                          void* context) {
  if (!className || !procedure) return false;
  className_ = className;
  procedure_ = procedure;
  procedureContext_ = context;
  return true;
}

core::WindowHandle SdlWindowSystem::CreateMainWindow(const char* className, const char* title) {
  if (!className_ || !className || std::strcmp(className, className_) != 0 || window_) return nullptr;
  if (!StartVideo()) {
    std::fprintf(stderr, "intro: no display to show on (%s)\n", SDL_GetError());
    return nullptr;
  }
  videoStarted_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (IsInvisibleDriver(driver)) {
    std::fprintf(stderr, "intro: no display to show on (SDL offers only its invisible \"%s\" video driver)\n",
                 driver);
    Shutdown();
    return nullptr;
  }
  // Made at the desktop's own size and place: a window manager turns it into a full-screen
  // window, and on an X server without one (where nobody carries out that request) it covers
  // the screen all the same instead of staying 640x480 while SDL draws for the whole desktop.
  SDL_Rect desktop = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight};
  if (SDL_GetDisplayBounds(0, &desktop) != 0)
    desktop = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight};
  window_ = SDL_CreateWindow(title, desktop.x, desktop.y, desktop.w, desktop.h,
                             SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
  if (!window_ || (presenter_ && !presenter_->Open(window_))) {
    std::fprintf(stderr, "intro: cannot open the window on the \"%s\" display (%s)\n", driver,
                 SDL_GetError());
    Shutdown();
    return nullptr;
  }
  // The show owns the screen: no screen saver or power-down while it runs.
  SDL_DisableScreenSaver();
  return window_;
}

void SdlWindowSystem::Post(uint32_t message, uintptr_t wParam) {
  if (queueCount_ == kQueueCapacity) return;
  dx::Message& slot = queue_[(queueHead_ + queueCount_) % kQueueCapacity];
  slot = dx::Message{window_, message, wParam, 0};
  ++queueCount_;
}

void SdlWindowSystem::ToggleFullScreen() {
  if (!window_) return;
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
    SDL_SetWindowFullscreen(window_, 0);
    // The largest multiple of the picture that fits the desktop's free area with room to spare
    // for the window frame.
    SDL_Rect usable = {0, 0, kWidth, kHeight};
    SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &usable);
    constexpr int kFrameAllowance = 64;
    const int scale = std::max(1, std::min(usable.w / kWidth, (usable.h - kFrameAllowance) / kHeight));
    SDL_SetWindowSize(window_, kWidth * scale, kHeight * scale);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  } else {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

void SdlWindowSystem::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const SDL_Scancode scancode = event.key.keysym.scancode;
      const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
      if (enter && (event.key.keysym.mod & KMOD_ALT)) {
        // Alt+Enter switches between full screen and a window; the menu never sees it.
        if (!event.key.repeat) ToggleFullScreen();
        return;
      }
      const int key = VirtualKey(scancode);
      if (!key) return;
      keyHeld_[key] = true;
      if (!event.key.repeat) keyPressed_[key] = true;
      return;
    }
    case SDL_KEYUP: {
      const int key = VirtualKey(event.key.keysym.scancode);
      if (key) keyHeld_[key] = false;
      return;
    }
    case SDL_QUIT:
      // Also how SDL passes on SIGINT and SIGTERM: the show ends as if its window were closed.
      if (!destroyPosted_) Post(dx::WM_DESTROY, 0);
      destroyPosted_ = true;
      return;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          if (!destroyPosted_) Post(dx::WM_DESTROY, 0);
          destroyPosted_ = true;
          return;
        case SDL_WINDOWEVENT_MINIMIZED:
          if (!minimised_) Post(dx::WM_SIZE, dx::SIZE_MINIMIZED);
          minimised_ = true;
          return;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          if (minimised_) Post(dx::WM_SIZE, dx::SIZE_RESTORED);
          minimised_ = false;
          return;
        default:
          return;
      }
    default:
      return;
  }
}

void SdlWindowSystem::DrainEvents() {
  if (!videoStarted_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
}

bool SdlWindowSystem::PeekMessage(dx::Message* message) {
  DrainEvents();
  if (queueCount_ > 0) {
    *message = queue_[queueHead_];
    queueHead_ = (queueHead_ + 1) % kQueueCapacity;
    --queueCount_;
    return true;
  }
  if (quitPosted_) {
    quitPosted_ = false;
    *message = dx::Message{nullptr, dx::WM_QUIT, static_cast<uintptr_t>(quitCode_), 0};
    return true;
  }
  return false;
}

void SdlWindowSystem::DispatchMessage(const dx::Message& message) {
  if (procedure_ && message.message != dx::WM_QUIT) {
    procedure_(procedureContext_, message.window, message.message, message.wParam, message.lParam);
  }
}

intptr_t SdlWindowSystem::DefWindowProc(core::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

void SdlWindowSystem::PostQuitMessage(int exitCode) {
  quitPosted_ = true;
  quitCode_ = exitCode;
}

int16_t SdlWindowSystem::GetAsyncKeyState(int virtualKey) {
  if (virtualKey <= 0 || virtualKey >= kKeyCount) return 0;
  const bool down = keyHeld_[virtualKey] || keyPressed_[virtualKey];
  keyPressed_[virtualKey] = false;
  return down ? INT16_MIN : 0;  // the top bit, 0x8000
}

int SdlWindowSystem::ShowCursor(bool show) {
  cursorCount_ += show ? 1 : -1;
  if (videoStarted_) SDL_ShowCursor(cursorCount_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return cursorCount_;
}

void SdlWindowSystem::WaitMessage() {
  if (queueCount_ > 0 || quitPosted_ || !videoStarted_) return;
  SDL_WaitEvent(nullptr);
}

}  // namespace sdl
