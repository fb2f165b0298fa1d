// headless_window.cpp -- the scripted window system.
#include "platform/headless/headless_window.h"

#include <cstdio>
#include <utility>

namespace headless {

HeadlessWindowSystem::HeadlessWindowSystem(int64_t maxPasses, std::vector<KeyHold> keys,
                                           dx::WindowSystem* window)
    : maxPasses_(maxPasses), keys_(std::move(keys)), real_(window) {}

bool HeadlessWindowSystem::RegisterWindowClass(const char* className, dx::WindowProcedure procedure,
                                               void* context) {
  procedure_ = procedure;
  procedureContext_ = context;
  if (real_) return real_->RegisterWindowClass(className, procedure, context);
  return procedure != nullptr;
}

core::WindowHandle HeadlessWindowSystem::CreateMainWindow(const char* className, const char* title) {
  return real_ ? real_->CreateMainWindow(className, title) : &window_;
}

bool HeadlessWindowSystem::PeekMessage(dx::Message* message) {
  if (!queue_.empty()) {
    *message = queue_.front();
    queue_.pop_front();
    return true;
  }
  if (real_ && real_->PeekMessage(message)) return true;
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
  // Messages of the real window go back through its own system; those posted here do not.
  if (real_ && message.window != &window_) {
    real_->DispatchMessage(message);
  } else if (procedure_) {
    procedure_(procedureContext_, message.window, message.message, message.wParam, message.lParam);
  }
}

intptr_t HeadlessWindowSystem::DefWindowProc(core::WindowHandle window, uint32_t message, uintptr_t wParam,
                                             intptr_t lParam) {
  return real_ ? real_->DefWindowProc(window, message, wParam, lParam) : 0;
}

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

int HeadlessWindowSystem::ShowCursor(bool show) {
  const int count = show ? ++cursorCount_ : --cursorCount_;
  return real_ ? real_->ShowCursor(show) : count;
}

void HeadlessWindowSystem::WaitMessage() {
  if (real_ && queue_.empty()) real_->WaitMessage();
}

void HeadlessWindowSystem::ReportError(const char* text) { std::fprintf(stderr, "%s\n", text); }

void HeadlessWindowSystem::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  queue_.push_back(dx::Message{&window_, message, wParam, lParam});
}

}  // namespace headless
