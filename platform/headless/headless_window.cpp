// headless_window.cpp -- the scripted window system.
#include "platform/headless/headless_window.h"

#include <utility>

namespace headless {

HeadlessWindowSystem::HeadlessWindowSystem(int64_t maxPasses, std::vector<KeyHold> keys)
    : maxPasses_(maxPasses), keys_(std::move(keys)) {}

bool HeadlessWindowSystem::RegisterWindowClass(const char*, dx::WindowProcedure procedure) {
  procedure_ = procedure;
  return procedure != nullptr;
}

dx::WindowHandle HeadlessWindowSystem::CreateMainWindow(const char*, const char*) { return &window_; }

bool HeadlessWindowSystem::PeekMessage(dx::Message* message) {
  if (!queue_.empty()) {
    *message = queue_.front();
    queue_.pop_front();
    return true;
  }
  // The queue is drained: the run loop goes on to draw, so the next pass begins here,
  // unless the limit has been reached, in which case the run ends as if asked to quit.
  if (maxPasses_ > 0 && pass_ >= maxPasses_) {
    stoppedAtLimit_ = true;
    *message = dx::Message{&window_, dx::WM_QUIT, 0, 0};
    return true;
  }
  ++pass_;
  return false;
}

void HeadlessWindowSystem::DispatchMessage(const dx::Message& message) {
  if (procedure_) procedure_(message.window, message.message, message.wParam, message.lParam);
}

intptr_t HeadlessWindowSystem::DefWindowProc(dx::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

void HeadlessWindowSystem::PostQuitMessage(int exitCode) {
  quitPosted_ = true;
  queue_.push_back(dx::Message{nullptr, dx::WM_QUIT, static_cast<uintptr_t>(exitCode), 0});
}

int16_t HeadlessWindowSystem::GetAsyncKeyState(int virtualKey) {
  for (const KeyHold& hold : keys_) {
    if (hold.virtualKey == virtualKey && pass_ >= hold.firstPass && pass_ <= hold.lastPass) {
      return static_cast<int16_t>(0x8000);
    }
  }
  return 0;
}

int HeadlessWindowSystem::ShowCursor(bool show) { return show ? ++cursorCount_ : --cursorCount_; }

void HeadlessWindowSystem::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  queue_.push_back(dx::Message{&window_, message, wParam, lParam});
}

}  // namespace headless
