// app_shell.h -- the program's spine: the window, the full-screen render device, the
// message pump and one frame per pass. The show itself comes from the derived class
// through the four virtual operations.
#pragma once

#include <cstdint>

#include "platform/dx_types.h"
#include "platform/platform.h"
#include "platform/render_device.h"
#include "platform/window_system.h"

namespace app {

class AppShell {
 public:
  AppShell();

  // Slot 0: builds the scene once the device exists; negative = failure.
  virtual dx::HResult InitScene() { return 0; }
  // Slot 1: every frame before Render (result ignored).
  virtual dx::HResult FrameMove() { return 0; }
  // Slot 2: draws and presents one frame (result ignored).
  virtual dx::HResult Render() { return 0; }
  // Slot 3: before the device is released (result ignored).
  virtual dx::HResult Cleanup() { return 0; }

  // Keeps the platform services (they must outlive the shell), then: window class, window,
  // render system, device, three black frames, InitScene. 0, E_FAIL, the device's own failure
  // code, or InitScene's failure (after Teardown).
  dx::HResult Create(const dx::PlatformServices& services, void* instance);
  // Pumps messages and drives frames until the quit message, then tears down; returns 0.
  dx::HResult Run();
  // Run in steps, for hosts that cannot block (the web page): BeginRun once, then RunPass
  // until it returns false (the quit message was taken), then Teardown.
  void BeginRun();
  // One pass of the run loop: the waiting messages, then one frame (none while minimised).
  bool RunPass();
  // Three cleared, presented frames with no scene around them.
  void PresentBlackFrames();
  // PresentBlackFrames, Cleanup, then the device and the render system are released.
  void Teardown();
  // Tells the user why the show cannot start, through the window system.
  void ReportError(const char* text);

  // The window procedure of the class; `shell` is the AppShell it was registered with.
  static intptr_t WindowProc(void* shell, core::WindowHandle window, uint32_t message, uintptr_t wParam,
                             intptr_t lParam);

  // True from a minimise message until the window is restored: no frames are drawn.
  bool Minimised = false;
  // Set once ESC or the window's end has asked for the quit.
  bool QuitByUser = false;

 protected:
  // The window system the shell runs on.
  dx::WindowSystem& Window() const;

  dx::PresentParameters presentParameters;
  dx::RenderSystem* direct3D;
  dx::RenderDevice* device;
  // The services the shell was created on: the window system, render and sound systems.
  dx::PlatformServices platform;
  void* instanceHandle = nullptr;
  core::WindowHandle windowHandle = nullptr;
};

}  // namespace app
