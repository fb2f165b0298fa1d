// win32_window_system.cpp -- the window, its message queue and the keyboard through Win32.
#include "platform/win32/win32_window_system.h"

#include <windows.h>

// windows.h renames these to their A/W forms; the seam's methods keep the plain names.
#undef PeekMessage
#undef DispatchMessage
#undef DefWindowProc

namespace win32 {
namespace {

// The portable procedure behind the one window class (there is one class per program). Win32
// calls a class's procedure with no context of ours, so the trampoline finds it here.
dx::WindowProcedure classProcedure = nullptr;
void* classContext = nullptr;

LRESULT CALLBACK WindowTrampoline(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!classProcedure) return DefWindowProcA(window, message, wParam, lParam);
  return classProcedure(classContext, window, message, wParam, lParam);
}

}  // namespace

Win32WindowSystem::Win32WindowSystem(void* instance)
    : instance_(instance ? instance : static_cast<void*>(GetModuleHandleA(nullptr))) {}

bool Win32WindowSystem::RegisterWindowClass(const char* className, dx::WindowProcedure procedure,
                                            void* context) {
  classProcedure = procedure;
  classContext = context;
  WNDCLASSEXA windowClass = {};
  // 48 bytes in a 32-bit program, 80 in a 64-bit one: the system checks it against its own.
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
  windowClass.lpfnWndProc = &WindowTrampoline;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = static_cast<HINSTANCE>(instance_);
  windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = className;
  windowClass.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
  return RegisterClassExA(&windowClass) != 0;
}

core::WindowHandle Win32WindowSystem::CreateMainWindow(const char* className, const char* title) {
  // A borderless pop-up over the whole desktop, not shown: the full-screen device takes the
  // display when it is created.
  return CreateWindowExA(0, className, title, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                         GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, static_cast<HINSTANCE>(instance_),
                         nullptr);
}

bool Win32WindowSystem::PeekMessage(dx::Message* message) {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  *message = dx::Message{msg.hwnd, msg.message, msg.wParam, msg.lParam};
  lastTime_ = msg.time;
  lastX_ = msg.pt.x;
  lastY_ = msg.pt.y;
  return true;
}

void Win32WindowSystem::DispatchMessage(const dx::Message& message) {
  MSG msg = {};
  msg.hwnd = static_cast<HWND>(message.window);
  msg.message = message.message;
  msg.wParam = message.wParam;
  msg.lParam = message.lParam;
  msg.time = lastTime_;
  msg.pt.x = lastX_;
  msg.pt.y = lastY_;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

intptr_t Win32WindowSystem::DefWindowProc(core::WindowHandle window, uint32_t message, uintptr_t wParam,
                                          intptr_t lParam) {
  return DefWindowProcA(static_cast<HWND>(window), message, wParam, lParam);
}

void Win32WindowSystem::PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

int16_t Win32WindowSystem::GetAsyncKeyState(int virtualKey) {
  // Bit 0 says the key went down since the last query: a tap that began and ended between two
  // frames then still reads as down once, as the seam promises.
  const SHORT state = ::GetAsyncKeyState(virtualKey);
  return static_cast<int16_t>((state & 1) ? (state | 0x8000) : state);
}

int Win32WindowSystem::ShowCursor(bool show) { return ::ShowCursor(show ? TRUE : FALSE); }

void Win32WindowSystem::WaitMessage() { ::WaitMessage(); }

void Win32WindowSystem::ReportError(const char* text) {
  // No owner: the show's window may never have been shown, or may be gone already.
  MessageBoxA(nullptr, text, "DXapp", MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

}  // namespace win32
