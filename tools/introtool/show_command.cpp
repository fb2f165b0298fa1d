// show_command.cpp -- introtool show: the whole program on the software device (on Windows
// the Direct3D 8 device, in a real window), with a scripted keyboard, no sound device, and
// optional trace and PNG output.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/show.h"
#include "data/start_entry.h"
#include "menu/text_block.h"
#include "platform/headless/headless_window.h"
#include "platform/platform.h"
#include "platform/soft/soft_device.h"
#include "tools/common/file_io.h"
#include "tools/common/png_writer.h"
#include "tools/common/trace_device.h"
#include "tools/introtool/commands.h"
#include "tools/introtool/key_script.h"
#include "tools/introtool/release_source.h"
#include "tools/introtool/show_run.h"
#include "tools/releasekit/text_format.h"

#ifdef _WIN32
#include "platform/win32/d3d8_render_system.h"
#include "platform/win32/win32_window_system.h"
#endif

namespace tools {
namespace {

// Hands the picture of each Render call to the sink; the black frames of start-up (before the
// first pass) and of the teardown (a second Present within the last pass) are not handed on.
class ShowPresenter final : public soft::FramePresenter {
 public:
  ShowPresenter(const headless::HeadlessWindowSystem& window, ShowFrameSink* sink)
      : window_(window), sink_(sink) {}

  // Whether PresentFrame would hand this frame on (lets a device skip reading it back).
  bool WantsFrame() const {
    const int64_t pass = window_.CurrentPass();
    return pass != 0 && pass != lastPass_ && sink_ && sink_->WantsPass(pass);
  }

  void PresentFrame(const uint32_t* pixels, int width, int height, int pitchBytes) override {
    const int64_t pass = window_.CurrentPass();
    if (pass == 0 || pass == lastPass_) return;
    lastPass_ = pass;
    if (sink_ && sink_->WantsPass(pass)) sink_->TakeFrame(pass, pixels, width, height, pitchBytes / 4);
  }

 private:
  const headless::HeadlessWindowSystem& window_;
  ShowFrameSink* sink_;
  int64_t lastPass_ = 0;
};

// Writes every K-th frame as DIR/frame-PPPPPP.png.
class PngDirSink final : public ShowFrameSink {
 public:
  PngDirSink(std::string dir, int64_t every) : dir_(std::move(dir)), every_(every) {}
  bool WantsPass(int64_t pass) const override { return !dir_.empty() && pass % every_ == 0; }
  void TakeFrame(int64_t pass, const uint32_t* pixels, int width, int height, int pitchPixels) override {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(pass));
    if (!WritePng(dir_ + name, width, height, pixels, pitchPixels)) failed_ = true;
  }
  bool failed() const { return failed_; }

 private:
  std::string dir_;
  int64_t every_;
  bool failed_ = false;
};

#ifdef _WIN32
// The Direct3D 8 device reads a frame back only when the PNG presenter is going to write it.
class PngFrameCopy final : public win32::FrameCopy {
 public:
  explicit PngFrameCopy(ShowPresenter* presenter) : presenter_(presenter) {}
  bool WantsFrame() override { return presenter_->WantsFrame(); }
  void CopyFrame(const uint32_t* pixels, int width, int height, int pitchBytes) override {
    presenter_->PresentFrame(pixels, width, height, pitchBytes);
  }

 private:
  ShowPresenter* presenter_;
};
#endif

// What the render-system factory of one run needs; the run's own context.
struct ShowRun {
  headless::HeadlessWindowSystem* window = nullptr;
  ShowPresenter* presenter = nullptr;
#ifdef _WIN32
  PngFrameCopy* frameCopy = nullptr;
#endif
  std::FILE* trace = nullptr;
};

dx::RenderSystem* CreateHeadlessRenderSystem(void* context, uint32_t sdkVersion) {
  const ShowRun& run = *static_cast<const ShowRun*>(context);
#ifdef _WIN32
  dx::RenderSystem* system = win32::Direct3DCreate8WithFrameCopy(sdkVersion, run.frameCopy);
#else
  (void)sdkVersion;
  dx::RenderSystem* system = soft::CreateSoftwareRenderSystem(run.presenter);
#endif
  if (!run.trace) return system;
  const headless::HeadlessWindowSystem* window = run.window;
  return CreateTracingRenderSystem(system, run.trace, [window] { return window->CurrentPass(); });
}

}  // namespace

int RunHeadlessShow(int64_t frames, const std::vector<headless::KeyHold>& keys,
                    const app::ShowContent& content, std::FILE* trace, ShowFrameSink* sink,
                    ShowEnding* ending) {
#ifdef _WIN32
  // The Direct3D 8 device needs a real window; the keys and the passes stay scripted.
  win32::Win32WindowSystem realWindow(nullptr);
  headless::HeadlessWindowSystem window(frames, keys, &realWindow);
#else
  headless::HeadlessWindowSystem window(frames, keys);
#endif
  ShowPresenter presenter(window, sink);
  ShowRun run;
  run.window = &window;
  run.presenter = &presenter;
#ifdef _WIN32
  PngFrameCopy frameCopy(&presenter);
  run.frameCopy = &frameCopy;
#endif
  run.trace = trace;
  dx::PlatformServices platform;
  platform.window = &window;
  platform.createRenderSystem = &CreateHeadlessRenderSystem;
  platform.renderContext = &run;

  // A failed start-up has already said why on the standard error stream.
  app::Show show(platform, content);
  const int result = show.Run(nullptr);
  if (ending) {
    ending->throughPages = result == 0 && show.EndedThroughPages();
    ending->choices = show.Choices();
  }
  return result;
}

namespace {

struct ShowOptions {
  int64_t frames = 0;
  int64_t every = 1;
  std::string keys;
  std::string tracePath;
  std::string pngDir;
  std::string releaseFile;  // the release format or a raw block, in place of the program's own
};

constexpr char kPrefix[] = "introtool show";

// What the program would hand on, one line each: the program and every argument it gets (the
// choices last) and the environment variable; for an address, where the page would go.
void PrintHandOver(const std::vector<std::string>& words, const std::string& choices) {
  if (data::IsWebAddress(words[0])) {
    std::printf("start address %s\n", QuoteValue(data::AddressWithChoices(words[0], choices)).c_str());
    std::printf("start choices %s\n", QuoteValue(choices).c_str());
    return;
  }
  std::printf("start program %s\n", QuoteValue(words[0]).c_str());
  for (const std::string& argument : data::HandedArguments(words, choices))
    std::printf("start argument %s\n", QuoteValue(argument).c_str());
  std::printf("start environment %s\n",
              QuoteValue(std::string(data::kChoicesVariable) + "=" + choices).c_str());
}

int RunShow(const ShowOptions& options, const CLI::App& command) {
  std::vector<headless::KeyHold> keys;
  std::string error;
  if (!ParseKeyScript(options.keys, &keys, &error)) {
    return Usage(kPrefix, "%s", error.c_str());
  }
  for (const headless::KeyHold& hold : keys) {
    if (hold.firstPass > options.frames) {
      Warn(kPrefix, "a key held from frame %lld does nothing: the run ends after frame %lld",
           static_cast<long long>(hold.firstPass), static_cast<long long>(options.frames));
    }
  }
  if (command.count("--png-every") > 0 && options.pngDir.empty()) {
    Warn(kPrefix, "--png-every does nothing without --png-dir");
  }
  if (!options.pngDir.empty() && !MakeOutputFolder(options.pngDir, &error))
    return Fail(kPrefix, "%s", error.c_str());

  ReleaseSource source;
  if (!ChooseRelease(options.releaseFile, kPrefix, &source)) {
    return Fail(kPrefix, "cannot use '%s' as the release", options.releaseFile.c_str());
  }
  std::FILE* trace = nullptr;
  if (!options.tracePath.empty()) {
    // Binary: the lines end in a bare newline on every system.
    trace = CreateStreamFile(options.tracePath);
    if (!trace)
      return Fail(kPrefix, "cannot write '%s': %s", options.tracePath.c_str(), std::strerror(errno));
  }
  PngDirSink sink(options.pngDir, options.every);
  ShowEnding ending;
  const int result = RunHeadlessShow(options.frames, keys, source.content, trace, &sink, &ending);
  if (trace && std::fclose(trace) != 0) return Fail(kPrefix, "cannot write '%s'", options.tracePath.c_str());
  if (result != 0)
    return Fail(kPrefix, "the show could not start (the render device or a picture could not be made)");
  if (sink.failed()) return Fail(kPrefix, "cannot write PNG files into '%s'", options.pngDir.c_str());
  std::vector<std::string> words;
  std::string why;
  data::ReadStartEntry(source.content.start, &words, &why);
  if (ending.throughPages && !words.empty()) PrintHandOver(words, ending.choices);
  return kExitSuccess;
}

}  // namespace

Command AddShowCommand(CLI::App& root) {
  auto options = std::make_shared<ShowOptions>();
  CLI::App* app = root.add_subcommand("show", "Runs the whole show headless: frames to PNG, a device trace.");
  app->add_option("--frames", options->frames,
                  "How many frames to run (one frame = one pass of the show's loop, 1/60 s); the run ends "
                  "earlier when the show quits by itself")
      ->required()
      ->type_name("N")
      ->check(CheckCount);
  app->add_option("--keys", options->keys, "The key script: which keys are held in which frames (see below)")
      ->type_name("SCRIPT");
  app->add_option("--trace", options->tracePath, "Writes the render device trace to FILE")->type_name("FILE");
  app->add_option("--png-dir", options->pngDir,
                  "Writes frames as DIR/frame-NNNNNN.png (the folder is created)")
      ->type_name("DIR")
      ->check(CheckOutputFolder);
  app->add_option("--release,--text", options->releaseFile,
                  "Runs the show with FILE's release (texts, pictures, song, ring) in place of the "
                  "program's own: the release format of 'introtool release' or a raw 2616-byte block")
      ->type_name("FILE")
      ->check(tools::ExistingFile());
  app->add_option("--png-every", options->every, "With --png-dir: writes every K-th frame only (default 1)")
      ->type_name("K")
      ->check(CheckCount);
  app->footer(
      "Frames count from 1; the show draws its first picture in frame 17 (16 black frames first).\n"
      "\n"
      "Key script: comma-separated items KEY@FRAME or KEY@FROM-TO (inclusive); KEY is ESC, UP, DOWN,\n"
      "RETURN or SPACE, in any case. The key counts as held down in those frames and up in all\n"
      "others; holding a menu key longer makes it repeat as it does at the keyboard.\n"
      "\n"
      "Examples:\n"
      "  introtool show --frames 600 --png-dir out --png-every 60\n"
      "  introtool show --frames 400 --keys SPACE@30,SPACE@120 --trace trace.txt\n"
      "  introtool show --frames 300 --keys DOWN@40-60,RETURN@80 --png-dir menu --png-every 100\n"
      "  introtool show --release release.txt --frames 600 --png-dir out --png-every 100");
  return Command{app, [options, app] { return RunShow(*options, *app); }};
}

}  // namespace tools
