// web_window_system.h -- the window system inside a web page: the canvas is the window, the
// page hands in key events, and the page's own loop asks for one pass at a time.
#pragma once

#include <cstdint>

#include "platform/window_system.h"

namespace web {

class WebWindowSystem final : public dx::WindowSystem {
 public:
  // A key went down or up in the page (virtual-key numbers: VK_UP, VK_SPACE, ...).
  void KeyEvent(int virtualKey, bool down);
  // The page lost the keyboard (another tab, another window): nothing stays held.
  void ReleaseAllKeys();
  // A key the page holds for whole passes on the pointer's behalf: down exactly while held, with
  // no press remembered, as a key of introtool's key script.
  void HoldKey(int virtualKey, bool held);

  bool RegisterWindowClass(const char* className, dx::WindowProcedure procedure, void* context) override;
  core::WindowHandle CreateMainWindow(const char* className, const char* title) override;
  bool PeekMessage(dx::Message* message) override;
  void DispatchMessage(const dx::Message& message) override;
  intptr_t DefWindowProc(core::WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;
  void PostQuitMessage(int exitCode) override;
  // Down while held, and down once more at the first query after a press released in between.
  int16_t GetAsyncKeyState(int virtualKey) override;
  int ShowCursor(bool show) override;
  // The page never blocks: there is nothing to wait for inside a pass.
  void WaitMessage() override {}

 private:
  static constexpr int kKeyCount = 256;

  dx::WindowProcedure procedure_ = nullptr;
  void* procedureContext_ = nullptr;
  bool quitPosted_ = false;
  bool quitTaken_ = false;
  bool keyHeld_[kKeyCount] = {};
  bool keyPressed_[kKeyCount] = {};  // a press not yet seen by a query
  bool keyHeldForPointer_[kKeyCount] = {};
  int cursorCount_ = 0;
  char window_ = 0;  // its address is the window handle
};

}  // namespace web
