// web_window_system.cpp -- keys and the quit message of the page's window system.
#include "platform/web/web_window_system.h"

namespace web {

// Turns the page's key events into state the show can poll, and carries its quit request back to
// it as a message. Three flags per key feed GetAsyncKeyState: held, pressed since the last poll,
// and held on behalf of the pointer. Codes outside the table are ignored, or read as up.
void WebWindowSystem::KeyEvent(int virtualKey, bool down) {
  if (virtualKey < 0 || virtualKey >= kKeyCount) return;
  // Only a change from up to down counts as a press, so repeated down events do not set it again
  // after a poll has cleared it.
  if (down && !keyHeld_[virtualKey]) keyPressed_[virtualKey] = true;
  keyHeld_[virtualKey] = down;
}

void WebWindowSystem::ReleaseAllKeys() {
  for (bool& held : keyHeld_) held = false;
}

void WebWindowSystem::HoldKey(int virtualKey, bool held) {
  if (virtualKey < 0 || virtualKey >= kKeyCount) return;
  keyHeldForPointer_[virtualKey] = held;
}

bool WebWindowSystem::RegisterWindowClass(const char*, dx::WindowProcedure procedure, void* context) {
  procedure_ = procedure;
  procedureContext_ = context;
  return procedure != nullptr;
}

core::WindowHandle WebWindowSystem::CreateMainWindow(const char*, const char*) { return &window_; }

bool WebWindowSystem::PeekMessage(dx::Message* message) {
  // The canvas sends no window messages of its own; only the quit message is ever queued.
  if (!quitPosted_ || quitTaken_) return false;
  // Marks the quit message as delivered, so a loop that peeks until nothing is left comes to an
  // end.
  quitTaken_ = true;
  *message = dx::Message{&window_, dx::WM_QUIT, 0, 0};
  return true;
}

void WebWindowSystem::DispatchMessage(const dx::Message& message) {
  if (procedure_)
    procedure_(procedureContext_, message.window, message.message, message.wParam, message.lParam);
}

intptr_t WebWindowSystem::DefWindowProc(core::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

void WebWindowSystem::PostQuitMessage(int) { quitPosted_ = true; }

int16_t WebWindowSystem::GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= kKeyCount) return 0;
  const bool down = keyHeld_[virtualKey] || keyPressed_[virtualKey] || keyHeldForPointer_[virtualKey];
  // A tap that began and ended between two polls is still reported once, then forgotten; a key
  // still held keeps reading as down.
  keyPressed_[virtualKey] = false;
  return down ? static_cast<int16_t>(0x8000) : 0;
}

int WebWindowSystem::ShowCursor(bool show) {
  cursorCount_ += show ? 1 : -1;
  return cursorCount_;
}

}  // namespace web
