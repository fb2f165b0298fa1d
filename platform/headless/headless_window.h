// headless_window.h -- the window system without a window: a scripted keyboard and a pass
// counter, for introtool and the tests. One "pass" is one pass of the shell's run loop;
// it begins when the message queue has been drained. It can also sit over a real window
// system (where the device needs a real window): the window and its messages are then
// real, while the keys and the passes stay scripted.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/window_system.h"

namespace headless {

// Which keys are held during which passes.
struct KeyHold {
  int virtualKey;
  int64_t firstPass;  // inclusive
  int64_t lastPass;   // inclusive
};

class HeadlessWindowSystem final : public dx::WindowSystem {
 public:
  // Stops the run (posts the quit message) once `maxPasses` passes have run; 0 = no limit.
  // With `window`, the class, the window, its messages, the default procedure and the cursor
  // are that window system's (not owned).
  explicit HeadlessWindowSystem(int64_t maxPasses, std::vector<KeyHold> keys = {},
                                dx::WindowSystem* window = nullptr);

  // The pass in progress: 0 before the first, then 1, 2, ...
  int64_t CurrentPass() const { return pass_; }
  bool QuitPosted() const { return quitPosted_; }
  // True when the run stopped because the pass limit was reached (not by the program).
  bool StoppedAtLimit() const { return stoppedAtLimit_; }

  bool RegisterWindowClass(const char* className, dx::WindowProcedure procedure, void* context) override;
  core::WindowHandle CreateMainWindow(const char* className, const char* title) override;
  bool PeekMessage(dx::Message* message) override;
  void DispatchMessage(const dx::Message& message) override;
  intptr_t DefWindowProc(core::WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;
  void PostQuitMessage(int exitCode) override;
  int16_t GetAsyncKeyState(int virtualKey) override;
  int ShowCursor(bool show) override;
  void WaitMessage() override;
  // Always one line on the standard error stream, also over a real window: a scripted run
  // never waits for anyone to read a message box.
  void ReportError(const char* text) override;

  // Lets a test send a window message (WM_SIZE, WM_DESTROY, ...) as the window system would.
  void Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

 private:
  int64_t maxPasses_;
  std::vector<KeyHold> keys_;
  dx::WindowSystem* real_;
  std::deque<dx::Message> queue_;
  dx::WindowProcedure procedure_ = nullptr;
  void* procedureContext_ = nullptr;
  int64_t pass_ = 0;
  bool quitPosted_ = false;
  bool stoppedAtLimit_ = false;
  int cursorCount_ = 0;
  char window_ = 0;  // its address is the window handle
};

}  // namespace headless
