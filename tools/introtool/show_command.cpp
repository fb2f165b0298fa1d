// show_command.cpp -- introtool show: the whole program on the software device (on Windows
// the Direct3D 8 device, in a real window), with a scripted keyboard, no sound device, and
// optional trace and PNG output.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "platform/headless/headless_window.h"
#include "platform/platform.h"
#include "platform/soft/soft_device.h"
#include "tools/introtool/commands.h"
#include "tools/introtool/key_script.h"
#include "tools/common/png_writer.h"
#include "tools/common/trace_device.h"

#ifdef _WIN32
#include "platform/win32/d3d8_render_system.h"
#include "platform/win32/win32_window_system.h"
#endif

namespace tools {
namespace {

// Writes the picture of every K-th Render call; the black frames of start-up (before the
// first pass) and of the teardown (a second Present within the last pass) are not written.
class PngPresenter final : public soft::FramePresenter {
 public:
  PngPresenter(const headless::HeadlessWindowSystem& window, std::string dir, int64_t every)
      : window_(window), dir_(std::move(dir)), every_(every) {}

  // Whether PresentFrame would write this frame (lets a device skip reading it back).
  bool WantsFrame() const {
    const int64_t pass = window_.CurrentPass();
    return pass != 0 && pass != lastPass_ && !dir_.empty() && pass % every_ == 0;
  }

  void PresentFrame(const uint32_t* pixels, int width, int height, int pitchBytes) override {
    const int64_t pass = window_.CurrentPass();
    if (pass == 0 || pass == lastPass_) return;
    lastPass_ = pass;
    if (dir_.empty() || pass % every_ != 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(pass));
    if (!WritePng(dir_ + name, width, height, pixels, pitchBytes / 4)) failed_ = true;
  }

  bool failed() const { return failed_; }

 private:
  const headless::HeadlessWindowSystem& window_;
  std::string dir_;
  int64_t every_;
  int64_t lastPass_ = 0;
  bool failed_ = false;
};

#ifdef _WIN32
// The Direct3D 8 device reads a frame back only when the PNG presenter is going to write it.
class PngFrameCopy final : public win32::FrameCopy {
 public:
  explicit PngFrameCopy(PngPresenter* presenter) : presenter_(presenter) {}
  bool WantsFrame() override { return presenter_->WantsFrame(); }
  void CopyFrame(const uint32_t* pixels, int width, int height, int pitchBytes) override {
    presenter_->PresentFrame(pixels, width, height, pitchBytes);
  }

 private:
  PngPresenter* presenter_;
};
#endif

struct ShowRun {
  headless::HeadlessWindowSystem* window = nullptr;
  PngPresenter* presenter = nullptr;
#ifdef _WIN32
  PngFrameCopy* frameCopy = nullptr;
#endif
  std::FILE* trace = nullptr;
};
ShowRun showRun;

dx::RenderSystem* CreateHeadlessRenderSystem(uint32_t sdkVersion) {
#ifdef _WIN32
  dx::RenderSystem* system = win32::Direct3DCreate8WithFrameCopy(sdkVersion, showRun.frameCopy);
#else
  (void)sdkVersion;
  dx::RenderSystem* system = soft::CreateSoftwareRenderSystem(showRun.presenter);
#endif
  if (!showRun.trace) return system;
  const headless::HeadlessWindowSystem* window = showRun.window;
  return CreateTracingRenderSystem(system, showRun.trace, [window] { return window->CurrentPass(); });
}

bool ParseCount(const char* text, int64_t* value) {
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed < 1) return false;
  *value = parsed;
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "introtool show: %s\n", message.c_str());
  return 2;
}

}  // namespace

int RunShowCommand(int argc, char** argv) {
  int64_t frames = 0;
  int64_t every = 1;
  std::string keySpec, tracePath, pngDir;
  for (int i = 0; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return Fail("missing value after " + option);
    const char* value = argv[++i];
    if (option == "--frames") {
      if (!ParseCount(value, &frames)) return Fail("--frames takes a whole number of at least 1");
    } else if (option == "--png-every") {
      if (!ParseCount(value, &every)) return Fail("--png-every takes a whole number of at least 1");
    } else if (option == "--keys") {
      keySpec = value;
    } else if (option == "--trace") {
      tracePath = value;
    } else if (option == "--png-dir") {
      pngDir = value;
    } else {
      return Fail("unknown option " + option);
    }
  }
  if (frames == 0) return Fail("--frames N is required");
  std::vector<headless::KeyHold> keys;
  std::string error;
  if (!ParseKeyScript(keySpec, &keys, &error)) return Fail(error);

#ifdef _WIN32
  // The Direct3D 8 device needs a real window; the keys and the passes stay scripted.
  win32::Win32WindowSystem realWindow(nullptr);
  headless::HeadlessWindowSystem window(frames, keys, &realWindow);
#else
  headless::HeadlessWindowSystem window(frames, keys);
#endif
  PngPresenter presenter(window, pngDir, every);
  showRun.window = &window;
  showRun.presenter = &presenter;
#ifdef _WIN32
  PngFrameCopy frameCopy(&presenter);
  showRun.frameCopy = &frameCopy;
#endif
  if (!tracePath.empty()) {
    // Binary: the lines end in a bare newline on every system.
    showRun.trace = std::fopen(tracePath.c_str(), "wb");
    if (!showRun.trace) return Fail("cannot write " + tracePath);
  }
  dx::PlatformServices& platform = dx::Platform();
  platform.window = &window;
  platform.direct3DCreate8 = &CreateHeadlessRenderSystem;
  platform.sound = nullptr;

  const int result = IntroEntry(nullptr);
  if (showRun.trace && std::fclose(showRun.trace) != 0) return Fail("cannot write " + tracePath);
  showRun.trace = nullptr;
  if (result != 0) return Fail("the show could not start (the render device or a picture could not be made)");
  if (presenter.failed()) return Fail("cannot write PNG files into " + pngDir);
  return 0;
}

}  // namespace tools
