// app_shell_test.cpp -- the shell's lifecycle and window procedure, checked through the
// headless window and the trace of the software device.
#include "app/app_shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/intro_app.h"
#include "platform/headless/headless_window.h"
#include "platform/platform.h"
#include "platform/soft/soft_device.h"
#include "tools/common/trace_device.h"

namespace {

// A shell whose scene counts what the shell asks of it.
class CountingApp : public app::AppShell {
 public:
  dx::HResult InitScene() override {
    ++initCalls;
    // A test sets initResult before Create to make the scene start fail; the default 0 counts as
    // success.
    return initResult;
  }
  dx::HResult FrameMove() override {
    ++frameMoves;
    return 0;
  }
  // The clear colour 0xff102030 differs from the 0xff000000 of the shell's own black frames, so
  // the trace tells the two kinds apart.
  dx::HResult Render() override {
    ++renders;
    device->Clear(0, nullptr, dx::D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    return 0;
  }
  dx::HResult Cleanup() override {
    ++cleanups;
    return 0;
  }
  // Exposes the pointer the shell draws through, so that a test can see it is null once the run is
  // over.
  dx::RenderDevice* Device() const { return device; }

  dx::HResult initResult = 0;
  int initCalls = 0, frameMoves = 0, renders = 0, cleanups = 0;
};

// The Create result is kept beside the lines because a failed Create leaves a trace worth checking
// too.
struct TracedRun {
  std::vector<std::string> lines;
  dx::HResult createResult = 0;
};

// The factory's context: the window whose passes number the trace, and where it goes.
struct TraceTarget {
  const headless::HeadlessWindowSystem* window;
  std::FILE* out;
};

// The signature is that of the platform's factory callback, so the TraceTarget arrives as an
// untyped pointer and must still be alive when the shell calls here.
dx::RenderSystem* TracedSoftwareSystem(void* context, uint32_t) {
  const TraceTarget& target = *static_cast<const TraceTarget*>(context);
  // Copied out so that the lambda holds the window pointer itself and not a reference into the
  // context. The window has to outlive the render system, which asks it for the pass number.
  const headless::HeadlessWindowSystem* window = target.window;
  return tools::CreateTracingRenderSystem(soft::CreateSoftwareRenderSystem(nullptr), target.out,
                                          [window] { return window->CurrentPass(); });
}

// Creates and runs `app` on a headless window, returning the trace lines.
TracedRun RunTraced(CountingApp& app, headless::HeadlessWindowSystem& window) {
  char* buffer = nullptr;
  size_t size = 0;
  TraceTarget target{&window, open_memstream(&buffer, &size)};
  dx::PlatformServices platform;
  platform.window = &window;
  platform.createRenderSystem = &TracedSoftwareSystem;
  platform.renderContext = &target;
  TracedRun run;
  run.createResult = app.Create(platform, nullptr);
  // Negative results are failures, so a shell that failed to start is not run.
  if (run.createResult >= 0) app.Run();
  // open_memstream settles buffer and size at a flush or close, so the close comes after the last
  // traced call and before the text is read.
  std::fclose(target.out);
  std::istringstream text(std::string(buffer, size));
  // The memory belongs to the caller once the stream is closed; the string above already holds a
  // copy.
  std::free(buffer);
  for (std::string line; std::getline(text, line);) run.lines.push_back(line);
  return run;
}

// Three Clear and Present pairs, expected once from Create and once more from teardown.
const std::vector<std::string> kBlackFrames = {"Clear 0xff000000", "Present",          "Clear 0xff000000",
                                               "Present",          "Clear 0xff000000", "Present"};

// With a limit of two passes the trace has 18 lines: 6 black, 6 from the two numbered scene
// frames, 6 black.
TEST(AppShell, CreateShowsThreeBlackFramesAndTeardownThreeMore) {
  CountingApp app;
  headless::HeadlessWindowSystem window(2);
  const TracedRun run = RunTraced(app, window);
  std::vector<std::string> expected = kBlackFrames;
  for (const char* line :
       {"frame 1", "Clear 0xff102030", "Present", "frame 2", "Clear 0xff102030", "Present"}) {
    expected.push_back(line);
  }
  expected.insert(expected.end(), kBlackFrames.begin(), kBlackFrames.end());
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(app.initCalls, 1);
  EXPECT_EQ(app.frameMoves, 2);
  EXPECT_EQ(app.cleanups, 1);
  EXPECT_EQ(app.Device(), nullptr);
}

// The window would allow five passes, yet no frame line may appear. Cleanup still runs once
// although InitScene failed.
TEST(AppShell, FailedSceneStartTearsDownWithoutAnyFrame) {
  CountingApp app;
  app.initResult = dx::E_FAIL;
  headless::HeadlessWindowSystem window(5);
  const TracedRun run = RunTraced(app, window);
  EXPECT_EQ(run.createResult, dx::E_FAIL);
  std::vector<std::string> expected = kBlackFrames;
  expected.insert(expected.end(), kBlackFrames.begin(), kBlackFrames.end());
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(app.renders, 0);
  EXPECT_EQ(app.cleanups, 1);
}

TEST(AppShell, EscapeEndsTheRunAfterTheFrameItWasSeenIn) {
  CountingApp app;
  headless::HeadlessWindowSystem window(100, {{dx::VK_ESCAPE, 3, 3}});
  RunTraced(app, window);
  EXPECT_EQ(app.renders, 3);
  // The run has to end through the key and not through the limit of 100 passes.
  EXPECT_FALSE(window.StoppedAtLimit());
  EXPECT_EQ(app.cleanups, 1);
}

// One shell goes through all rows in order, so Minimised carries over from row to row: the first
// row sets it, the next three must leave it set, and SIZE_RESTORED clears it. Reordering the rows
// changes what they expect.
TEST(AppShell, WindowProcedureFollowsTheMessageTable) {
  headless::HeadlessWindowSystem window(0);
  dx::PlatformServices platform;
  platform.window = &window;
  CountingApp app;
  // Without a render system Create fails, after keeping the services.
  EXPECT_EQ(app.Create(platform, nullptr), dx::E_FAIL);
  struct Case {
    uint32_t message;
    uintptr_t wParam;
    bool minimisedAfter;
    bool quitAfter;
  };
  const Case cases[] = {
      {dx::WM_SIZE, dx::SIZE_MINIMIZED, true, false},
      {dx::WM_SYSCOMMAND, dx::SC_SCREENSAVE, true, false},
      {dx::WM_SYSCOMMAND, dx::SC_MONITORPOWER, true, false},
      {dx::WM_SIZE, 2 /* SIZE_MAXIMIZED: left to the default */, true, false},
      {dx::WM_SIZE, dx::SIZE_RESTORED, false, false},
      {dx::WM_DESTROY, 0, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::AppShell::WindowProc(&app, nullptr, c.message, c.wParam, 0), 0)
        << c.message << " " << c.wParam;
    EXPECT_EQ(app.Minimised, c.minimisedAfter) << c.message << " " << c.wParam;
    EXPECT_EQ(window.QuitPosted(), c.quitAfter) << c.message << " " << c.wParam;
  }
}

TEST(AppShell, ErrorsAreReportedThroughTheWindowSystem) {
  headless::HeadlessWindowSystem window(0);
  dx::PlatformServices platform;
  platform.window = &window;
  CountingApp app;
  // Create fails for lack of a render system but has kept the window by then, and that is all
  // ReportError needs here.
  EXPECT_EQ(app.Create(platform, nullptr), dx::E_FAIL);
  ::testing::internal::CaptureStderr();
  app.ReportError("logo: not a GIF picture");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "logo: not a GIF picture\n");
}

TEST(AppShell, MinimisedWindowGetsNoFrames) {
  CountingApp app;
  headless::HeadlessWindowSystem window(4);
  // Posted before Create, so the message is already waiting when the loop starts and none of the
  // four passes may render.
  window.Post(dx::WM_SIZE, dx::SIZE_MINIMIZED);
  RunTraced(app, window);
  EXPECT_EQ(app.renders, 0);
  EXPECT_EQ(app.cleanups, 1);
  EXPECT_TRUE(app.Minimised);
}

}  // namespace
