// win32_window_system.h -- the window/keyboard seam on Windows: one registered window class whose
// procedure forwards every message to the portable window procedure, the thread's message
// queue, and the asynchronous key state.
#pragma once

#include <cstdint>

#include "platform/window_system.h"

namespace win32 {

class Win32WindowSystem final : public dx::WindowSystem {
 public:
  // `instance` is the module the window class belongs to; null means the running program.
  explicit Win32WindowSystem(void* instance);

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
  // A message box, as Windows programs say why they cannot start.
  void ReportError(const char* text) override;

 private:
  void* instance_;
  // The time and cursor position of the message PeekMessage took last, handed back to
  // TranslateMessage and DispatchMessageA with it.
  uint32_t lastTime_ = 0;
  int32_t lastX_ = 0, lastY_ = 0;
};

}  // namespace win32
