// sdl_window_system.h -- the window system on SDL2: one full-screen window on the desktop, SDL's
// events turned into the shell's window messages, and a keyboard that never loses a short tap.
#pragma once

#include <cstdint>

#include "platform/window_system.h"

struct SDL_Window;
union SDL_Event;

namespace sdl {

class SdlFramePresenter;

class SdlWindowSystem final : public dx::WindowSystem {
 public:
  // The presenter is opened on the window once it exists; a window nothing can be drawn into
  // is a failed window.
  explicit SdlWindowSystem(SdlFramePresenter* presenter);
  ~SdlWindowSystem() override;
  SdlWindowSystem(const SdlWindowSystem&) = delete;
  SdlWindowSystem& operator=(const SdlWindowSystem&) = delete;

  bool RegisterWindowClass(const char* className, dx::WindowProcedure procedure, void* context) override;
  // Full screen on the desktop without a mode switch. Fails with one line on standard error when
  // there is no display to show on, including SDL's invisible stand-in drivers.
  core::WindowHandle CreateMainWindow(const char* className, const char* title) override;
  bool PeekMessage(dx::Message* message) override;
  void DispatchMessage(const dx::Message& message) override;
  intptr_t DefWindowProc(core::WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;
  void PostQuitMessage(int exitCode) override;
  // Down while held, and down once more at the first query after a press released in between.
  int16_t GetAsyncKeyState(int virtualKey) override;
  int ShowCursor(bool show) override;
  void WaitMessage() override;

 private:
  static constexpr int kQueueCapacity = 32;
  static constexpr int kKeyCount = 256;

  void DrainEvents();
  void HandleEvent(const SDL_Event& event);
  void Post(uint32_t message, uintptr_t wParam);
  void ToggleFullScreen();
  void Shutdown();

  SdlFramePresenter* presenter_;
  const char* className_ = nullptr;
  dx::WindowProcedure procedure_ = nullptr;
  void* procedureContext_ = nullptr;
  SDL_Window* window_ = nullptr;
  bool videoStarted_ = false;

  dx::Message queue_[kQueueCapacity] = {};
  int queueHead_ = 0;
  int queueCount_ = 0;
  bool quitPosted_ = false;
  int quitCode_ = 0;
  bool destroyPosted_ = false;
  bool minimised_ = false;

  bool keyHeld_[kKeyCount] = {};
  bool keyPressed_[kKeyCount] = {};  // a press not yet seen by a query
  int cursorCount_ = 0;
};

}  // namespace sdl
