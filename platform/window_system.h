// window_system.h -- the window/keyboard seam: the few window-system services the shell uses.
// Backends: SDL2 (Linux), Win32 (Windows) and the headless scripted keyboard (introtool).
// Messages use the platform's own numbers (WM_SIZE, WM_QUIT, ...) so the shell's window
// procedure is the same code everywhere.
#pragma once

#include <cstdint>

#include "platform/dx_types.h"
#include "platform/render_device.h"

namespace dx {

struct Message {
  core::WindowHandle window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

// The class's window procedure; `context` is what was registered with it.
using WindowProcedure = intptr_t (*)(void* context, core::WindowHandle window, uint32_t message,
                                     uintptr_t wParam, intptr_t lParam);

class WindowSystem {
 public:
  // Registers the window class and its procedure, which gets `context` with every message;
  // false = failure.
  virtual bool RegisterWindowClass(const char* className, WindowProcedure procedure, void* context) = 0;
  // A borderless window covering the desktop; null = failure. Not shown until drawing starts.
  virtual core::WindowHandle CreateMainWindow(const char* className, const char* title) = 0;
  // Takes the next waiting message without blocking; false when the queue is empty.
  virtual bool PeekMessage(Message* message) = 0;
  // Hands a window message to the class procedure (WM_QUIT never reaches it).
  virtual void DispatchMessage(const Message& message) = 0;
  // The default handling of a message the procedure does not handle itself.
  virtual intptr_t DefWindowProc(core::WindowHandle window, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam) = 0;
  // Queues WM_QUIT; PeekMessage returns it once the messages before it are taken.
  virtual void PostQuitMessage(int exitCode) = 0;
  // Top bit (0x8000) set while the key is down; a press shorter than a frame still counts
  // at the next query.
  virtual int16_t GetAsyncKeyState(int virtualKey) = 0;
  // Shows or hides the mouse cursor over the window; returns the display counter.
  virtual int ShowCursor(bool show) = 0;
  // Blocks until a message is waiting; used while minimised so no core is spun.
  virtual void WaitMessage() = 0;
  // Tells the person at the screen why the program cannot go on: by default one line on the
  // standard error stream; a platform with message boxes shows one instead.
  virtual void ReportError(const char* text);

 protected:
  virtual ~WindowSystem() = default;
};

}  // namespace dx
