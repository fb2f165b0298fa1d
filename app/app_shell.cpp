// app_shell.cpp -- window, device, message pump and frame loop.
#include "app/app_shell.h"

#include <cstdio>
#include <cstring>

#include "core/screen.h"
#include "platform/error_names.h"

namespace app {

namespace {

// Brings up a window and a full-screen render device, then spends each pass on the waiting
// messages and one frame until the quit message is taken. Create must have succeeded before
// BeginRun, RunPass or Teardown is called, since they use the window system and the device without
// a check. WindowProc runs on messages and leaves its findings in Minimised, which RunPass reads
// straight after its message loop to choose between drawing and sleeping. The scene itself comes
// in through InitScene, FrameMove, Render and Cleanup.
constexpr char kWindowClass[] = "DXclass";
constexpr char kWindowTitle[] = "DXapp";

}  // namespace

AppShell::AppShell() : direct3D(nullptr), device(nullptr) {
  std::memset(&presentParameters, 0, sizeof(presentParameters));
  presentParameters.BackBufferWidth = core::kScreenWidth;
  presentParameters.BackBufferHeight = core::kScreenHeight;
  presentParameters.BackBufferFormat = dx::D3DFMT_A8R8G8B8;
  presentParameters.BackBufferCount = 1;
  presentParameters.MultiSampleType = dx::D3DMULTISAMPLE_NONE;
  presentParameters.SwapEffect = dx::D3DSWAPEFFECT_DISCARD;
  presentParameters.hDeviceWindow = nullptr;
  // Full screen: the back buffer's size and format above then describe the display mode asked for,
  // at the refresh rate below.
  presentParameters.Windowed = 0;
  presentParameters.EnableAutoDepthStencil = 1;
  presentParameters.AutoDepthStencilFormat = dx::D3DFMT_D16;
  presentParameters.Flags = 0;
  presentParameters.FullScreen_RefreshRateInHz = 60;
  presentParameters.FullScreen_PresentationInterval = dx::D3DPRESENT_INTERVAL_ONE;
}

dx::HResult AppShell::Create(const dx::PlatformServices& services, void* instance) {
  platform = services;
  instanceHandle = instance;
  // The shell's address is registered with the class and comes back as WindowProc's first
  // argument, so the shell must not move or die while the window can still get messages.
  if (!platform.window || !platform.window->RegisterWindowClass(kWindowClass, &AppShell::WindowProc, this)) {
    return dx::E_FAIL;
  }
  windowHandle = platform.window->CreateMainWindow(kWindowClass, kWindowTitle);
  if (!windowHandle) return dx::E_FAIL;
  direct3D = platform.createRenderSystem
                 ? platform.createRenderSystem(platform.renderContext, dx::D3D_SDK_VERSION)
                 : nullptr;
  if (!direct3D) {
    ReportError("Direct3D 8 is not available (Direct3DCreate8 failed).");
    return dx::E_FAIL;
  }
  const dx::HResult result =
      direct3D->CreateDevice(dx::D3DADAPTER_DEFAULT, dx::D3DDEVTYPE_HAL, windowHandle,
                             dx::D3DCREATE_SOFTWARE_VERTEXPROCESSING, &presentParameters, &device);
  if (result < 0) {
    const char* name = dx::ErrorName(result);
    char text[160];
    // The cast shows the negative result as the usual hexadecimal code: -2147467259 prints as
    // 0x80004005.
    std::snprintf(text, sizeof text,
                  "The render device could not be made: CreateDevice failed with %s (0x%08X).",
                  name ? name : "an unknown error", static_cast<unsigned>(result));
    ReportError(text);
    return result;
  }
  PresentBlackFrames();
  const dx::HResult sceneResult = InitScene();
  if (sceneResult < 0) {
    // A scene that failed halfway may already hold textures or sound, so the full teardown runs
    // here and Cleanup can let them go.
    Teardown();
    return sceneResult;
  }
  return 0;
}

dx::HResult AppShell::Run() {
  BeginRun();
  while (RunPass()) {
  }
  Teardown();
  return 0;
}

void AppShell::BeginRun() { Window().ShowCursor(false); }

bool AppShell::RunPass() {
  dx::WindowSystem& window = Window();
  dx::Message message;
  while (window.PeekMessage(&message)) {
    // Returns before drawing, so no frame follows the quit message.
    if (message.message == dx::WM_QUIT) return false;
    window.DispatchMessage(message);
  }
  if (Minimised) {
    // Nothing is drawn while minimised; sleep until the window system has news instead
    // of spinning a core.
    window.WaitMessage();
    // The message that ended the wait is handled by the next pass, which may find the window
    // restored and draw again.
    return true;
  }
  // The high bit is set while the key is down. This pass still draws its frame; the quit posted
  // here is taken by a later one.
  if (window.GetAsyncKeyState(dx::VK_ESCAPE) & 0x8000) {
    QuitByUser = true;
    window.PostQuitMessage(0);
  }
  FrameMove();
  Render();
  return true;
}

void AppShell::PresentBlackFrames() {
  for (int i = 0; i < 3; ++i) {
    device->Clear(0, nullptr, dx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}

void AppShell::Teardown() {
  PresentBlackFrames();
  Cleanup();
  if (device) {
    device->Release();
    device = nullptr;
  }
  if (direct3D) {
    direct3D->Release();
    direct3D = nullptr;
  }
}

void AppShell::ReportError(const char* text) {
  if (platform.window) platform.window->ReportError(text);
}

dx::WindowSystem& AppShell::Window() const { return *platform.window; }

intptr_t AppShell::WindowProc(void* shell, core::WindowHandle window, uint32_t message, uintptr_t wParam,
                              intptr_t lParam) {
  AppShell& self = *static_cast<AppShell*>(shell);
  dx::WindowSystem& system = self.Window();
  switch (message) {
    case dx::WM_DESTROY:
      self.QuitByUser = true;
      system.PostQuitMessage(0);
      return 0;
    case dx::WM_SIZE:
      // Other size changes, such as maximising, leave Minimised alone and go on to the default
      // procedure.
      if (wParam == dx::SIZE_RESTORED) {
        system.ShowCursor(false);
        self.Minimised = false;
        return 0;
      }
      if (wParam == dx::SIZE_MINIMIZED) {
        system.ShowCursor(true);
        self.Minimised = true;
        return 0;
      }
      break;
    case dx::WM_SYSCOMMAND:
      // The screen saver and monitor power-down are refused while the show runs.
      if (wParam == dx::SC_SCREENSAVE || wParam == dx::SC_MONITORPOWER) return 0;
      break;
    default:
      break;
  }
  return system.DefWindowProc(window, message, wParam, lParam);
}

}  // namespace app
