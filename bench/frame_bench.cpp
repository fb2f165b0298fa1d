// frame_bench.cpp -- what the show's own frames cost the software device: the device calls of
// three real frames (menu page, credits page, exit fade) recorded from a headless run, replayed
// whole and layer by layer; and what start-up costs (device, the six pictures, the look for a
// release pack).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/release_content.h"
#include "app/show.h"
#include "gfx/gif/gif_decoder.h"
#include "gfx/image_texture.h"
#include "gfx/show_pictures.h"
#include "platform/headless/headless_window.h"
#include "platform/platform.h"
#include "platform/program_file.h"
#include "platform/soft/pixel_scale.h"
#include "platform/soft/soft_device.h"

namespace {

// Textures in the order the show creates them.
enum TextureSlot { kLogo, kBalls, kFont8, kFont12, kFont16, kSignature, kCopper, kSlotCount };

enum Layer {
  kClear,
  kStars,
  kRing,
  kBands,
  kCopperLines,
  kPages,
  kLogoLayer,
  kScroller,
  kSignatureLayer,
  kFade,
  kLayerCount
};
const char* const kLayerNames[kLayerCount] = {"clear", "stars", "ring",     "bands",     "copper",
                                              "pages", "logo",  "scroller", "signature", "fade"};

struct Call {
  enum Kind { kClearCall, kTransform, kTexture, kStageState, kRenderState, kShader, kDraw } kind;
  Call(Kind k, uint32_t first = 0, uint32_t second = 0, uint32_t third = 0)
      : kind(k), a(first), b(second), c(third) {}
  uint32_t a = 0, b = 0, c = 0;
  int layer = -1;  // draws and clears: the layer they belong to
  core::Matrix matrix = {};
  std::vector<uint8_t> vertices;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> texels;
};

struct RecordedFrame {
  std::vector<Call> calls;
};

// The frames of one headless run of the show, kept with the pictures they sample.
struct Recording {
  Picture pictures[kSlotCount];
  RecordedFrame frames[3];  // menu page, credits page, exit fade
};

constexpr int64_t kRecordPasses[3] = {90, 300, 460};
constexpr int kVirtualKeySpace = 0x20;

class RecordingDevice final : public dx::RenderDevice {
 public:
  RecordingDevice(dx::RenderDevice* real, const headless::HeadlessWindowSystem* window, Recording* out)
      : real_(real), window_(window), out_(out) {}

  RecordedFrame* Current() {
    const int64_t pass = window_->CurrentPass();
    for (int i = 0; i < 3; ++i) {
      if (pass == kRecordPasses[i]) return &out_->frames[i];
    }
    return nullptr;
  }
  void Add(Call call) {
    if (RecordedFrame* frame = Current()) frame->calls.push_back(std::move(call));
  }

  dx::HResult Clear(uint32_t count, const void* rects, uint32_t flags, uint32_t colour, float z,
                    uint32_t stencil) override {
    Call call{Call::kClearCall, flags, colour};
    call.layer = kClear;
    Add(call);
    return real_->Clear(count, rects, flags, colour, z, stencil);
  }
  dx::HResult BeginScene() override { return real_->BeginScene(); }
  dx::HResult EndScene() override { return real_->EndScene(); }
  dx::HResult Present(const void* s, const void* d, core::WindowHandle w, const void* r) override {
    return real_->Present(s, d, w, r);
  }
  dx::HResult SetTransform(uint32_t state, const core::Matrix* matrix) override {
    Call call{Call::kTransform, state};
    if (matrix) call.matrix = *matrix;
    Add(call);
    return real_->SetTransform(state, matrix);
  }
  dx::HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                            uint32_t pool, dx::RenderTexture** texture) override {
    const dx::HResult result = real_->CreateTexture(width, height, levels, usage, format, pool, texture);
    if (result == 0 && created_ < kSlotCount) {
      slots_[*texture] = created_;
      out_->pictures[created_].width = static_cast<int>(width);
      out_->pictures[created_].height = static_cast<int>(height);
      ++created_;
    }
    return result;
  }
  dx::HResult SetTexture(uint32_t stage, dx::RenderTexture* texture) override {
    int slot = -1;
    if (texture) {
      auto found = slots_.find(texture);
      slot = found == slots_.end() ? -1 : found->second;
    }
    if (Current() && slot >= 0) Snapshot(texture, slot);
    bound_ = slot;
    Add(Call{Call::kTexture, stage, static_cast<uint32_t>(slot)});
    return real_->SetTexture(stage, texture);
  }
  dx::HResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override {
    if (stage == 0 && type == dx::D3DTSS_COLOROP) textured_ = value != dx::D3DTOP_DISABLE;
    Add(Call{Call::kStageState, stage, type, value});
    return real_->SetTextureStageState(stage, type, value);
  }
  dx::HResult SetRenderState(uint32_t state, uint32_t value) override {
    if (state == dx::D3DRS_ALPHABLENDENABLE) blending_ = value != 0;
    Add(Call{Call::kRenderState, state, value});
    return real_->SetRenderState(state, value);
  }
  dx::HResult SetVertexShader(uint32_t fvf) override {
    fvf_ = fvf;
    Add(Call{Call::kShader, fvf});
    return real_->SetVertexShader(fvf);
  }
  dx::HResult DrawPrimitiveUP(uint32_t type, uint32_t count, const void* vertices, uint32_t stride) override {
    if (Current()) {
      Call call{Call::kDraw, type, count, stride};
      call.layer = LayerOfDraw();
      const uint8_t* bytes = static_cast<const uint8_t*>(vertices);
      call.vertices.assign(bytes, bytes + static_cast<size_t>(count + 2) * stride);
      Add(std::move(call));
    }
    return real_->DrawPrimitiveUP(type, count, vertices, stride);
  }
  uint32_t Release() override {
    real_->Release();
    delete this;
    return 0;
  }

 private:
  ~RecordingDevice() override = default;

  int LayerOfDraw() const {
    if (fvf_ == dx::kScreenVertexFormat || !textured_)
      return blending_ ? (bound_ == kCopper ? kCopperLines : kFade) : kBands;
    switch (bound_) {
      case kBalls:
        return kStars;
      case kFont16:
        return kRing;
      case kCopper:
        return kCopperLines;
      case kFont12:
        return kPages;
      case kLogo:
        return kLogoLayer;
      case kFont8:
        return kScroller;
      case kSignature:
        return kSignatureLayer;
      default:
        return blending_ ? kFade : kBands;
    }
  }
  void Snapshot(dx::RenderTexture* texture, int slot) {
    Picture& picture = out_->pictures[slot];
    dx::LockedRect locked = {};
    if (texture->LockRect(0, &locked, nullptr, 0) < 0) return;
    picture.texels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
      std::memcpy(&picture.texels[static_cast<size_t>(y) * picture.width],
                  static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch,
                  sizeof(uint32_t) * picture.width);
    }
    texture->UnlockRect(0);
  }

  dx::RenderDevice* real_;
  const headless::HeadlessWindowSystem* window_;
  Recording* out_;
  std::map<dx::RenderTexture*, int> slots_;
  int created_ = 0;
  int bound_ = -1;
  bool textured_ = true;
  bool blending_ = false;
  uint32_t fvf_ = 0;
};

class RecordingSystem final : public dx::RenderSystem {
 public:
  RecordingSystem(const headless::HeadlessWindowSystem* window, Recording* out)
      : real_(soft::CreateSoftwareRenderSystem(nullptr)), window_(window), out_(out) {}
  dx::HResult CreateDevice(uint32_t adapter, uint32_t type, core::WindowHandle focus, uint32_t flags,
                           dx::PresentParameters* parameters, dx::RenderDevice** device) override {
    dx::RenderDevice* real = nullptr;
    const dx::HResult result = real_->CreateDevice(adapter, type, focus, flags, parameters, &real);
    if (result != 0) return result;
    *device = new RecordingDevice(real, window_, out_);
    return 0;
  }
  uint32_t Release() override {
    real_->Release();
    delete this;
    return 0;
  }

 private:
  ~RecordingSystem() override = default;
  dx::RenderSystem* real_;
  const headless::HeadlessWindowSystem* window_;
  Recording* out_;
};

// What the recording run's render-system factory needs.
struct RecordingRun {
  const headless::HeadlessWindowSystem* window;
  Recording* out;
};

dx::RenderSystem* CreateRecordingSystem(void* context, uint32_t) {
  const RecordingRun& run = *static_cast<const RecordingRun*>(context);
  return new RecordingSystem(run.window, run.out);
}

// One headless run of the show: SPACE at pass 100 turns to the credits page, SPACE at 400 starts the
// exit fade. Recorded once and shared by every benchmark that replays it.
const Recording& TheRecording() {
  static Recording* recording = [] {
    auto* made = new Recording;
    headless::HeadlessWindowSystem window(kRecordPasses[2] + 2,
                                          {{kVirtualKeySpace, 100, 100}, {kVirtualKeySpace, 400, 400}});
    RecordingRun run{&window, made};
    dx::PlatformServices platform;
    platform.window = &window;
    platform.createRenderSystem = &CreateRecordingSystem;
    platform.renderContext = &run;
    app::Show show(platform);
    show.Run(nullptr);
    return made;
  }();
  return *recording;
}

// A software device holding copies of the recorded pictures, replaying recorded frames.
class Replay {
 public:
  explicit Replay(const Recording& recording) : recording_(recording) {
    system_ = soft::CreateSoftwareRenderSystem(nullptr);
    system_->CreateDevice(0, dx::D3DDEVTYPE_HAL, nullptr, 0x20, nullptr, &device_);
    for (int slot = 0; slot < kSlotCount; ++slot) {
      const Picture& picture = recording.pictures[slot];
      if (picture.width == 0) continue;
      device_->CreateTexture(picture.width, picture.height, 1, 0, dx::D3DFMT_A8R8G8B8, dx::D3DPOOL_MANAGED,
                             &textures_[slot]);
      if (picture.texels.empty()) continue;
      dx::LockedRect locked = {};
      textures_[slot]->LockRect(0, &locked, nullptr, 0);
      for (int y = 0; y < picture.height; ++y) {
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch,
                    &picture.texels[static_cast<size_t>(y) * picture.width],
                    sizeof(uint32_t) * picture.width);
      }
      textures_[slot]->UnlockRect(0);
    }
  }
  ~Replay() {
    device_->SetTexture(0, nullptr);
    for (dx::RenderTexture* texture : textures_) {
      if (texture) texture->Release();
    }
    device_->Release();
    system_->Release();
  }

  // The whole frame (layer < 0) or the state changes and only the draws of one layer.
  void Draw(int frame, int layer) {
    for (const Call& call : recording_.frames[frame].calls) {
      switch (call.kind) {
        case Call::kClearCall:
          if (layer < 0 || layer == kClear) device_->Clear(0, nullptr, call.a, call.b, 1.0f, 0);
          // Alone, the clear must still find the picture drawn over (as in a frame), or a device
          // that skips clearing to the colour it already holds would do nothing.
          if (layer == kClear) {
            const uint8_t none[48] = {};
            device_->SetVertexShader(dx::kSpriteVertexFormat);
            device_->DrawPrimitiveUP(dx::D3DPT_TRIANGLESTRIP, 0, none, 24);
          }
          break;
        case Call::kTransform:
          device_->SetTransform(call.a, &call.matrix);
          break;
        case Call::kTexture:
          device_->SetTexture(call.a, static_cast<int>(call.b) < 0 ? nullptr : textures_[call.b]);
          break;
        case Call::kStageState:
          device_->SetTextureStageState(call.a, call.b, call.c);
          break;
        case Call::kRenderState:
          device_->SetRenderState(call.a, call.b);
          break;
        case Call::kShader:
          device_->SetVertexShader(call.a);
          break;
        case Call::kDraw:
          if (layer < 0 || layer == call.layer)
            device_->DrawPrimitiveUP(call.a, call.b, call.vertices.data(), call.c);
          break;
      }
    }
    // The frame ends as the show's do (the device keeps what it keeps from one frame to the next).
    device_->Present(nullptr, nullptr, nullptr, nullptr);
  }
  const uint32_t* Pixels() const { return soft::SoftwareBackBuffer(device_); }

 private:
  const Recording& recording_;
  dx::RenderSystem* system_ = nullptr;
  dx::RenderDevice* device_ = nullptr;
  dx::RenderTexture* textures_[kSlotCount] = {};
};

const char* const kFrameNames[3] = {"menu", "credits", "exit_fade"};

void BM_ShowFrame(benchmark::State& state) {
  const int frame = static_cast<int>(state.range(0));
  Replay replay(TheRecording());
  state.SetLabel(kFrameNames[frame]);
  for (auto _ : state) {
    replay.Draw(frame, -1);
    benchmark::DoNotOptimize(replay.Pixels()[0]);
  }
}
BENCHMARK(BM_ShowFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The menu frame as the real show meets it: after 15 ms asleep, as at 60 Hz (CPU time of the frame
// alone). On the development machine (a virtual machine) this costs well above the back-to-back
// figure, which is why the show's share of a core under Xvfb is higher than BM_ShowFrame predicts.
void BM_IdleThenFrame(benchmark::State& state) {
  Replay replay(TheRecording());
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::microseconds(state.range(0)));
    state.ResumeTiming();
    replay.Draw(0, -1);
    benchmark::DoNotOptimize(replay.Pixels()[0]);
  }
}
BENCHMARK(BM_IdleThenFrame)->Arg(0)->Arg(15000)->Iterations(200)->Unit(benchmark::kMicrosecond);

// Each layer alone, from the exit-fade frame (every layer is drawn there; the pages are the credits).
// The menu text's layer is measured on the menu frame (argument 100 + layer).
void BM_ShowLayer(benchmark::State& state) {
  const int layer = static_cast<int>(state.range(0)) % 100;
  const int frame = state.range(0) >= 100 ? 0 : 2;
  Replay replay(TheRecording());
  state.SetLabel(std::string(kLayerNames[layer]) + (frame == 0 ? " (menu)" : ""));
  for (auto _ : state) {
    replay.Draw(frame, layer);
    benchmark::DoNotOptimize(replay.Pixels()[0]);
  }
}
BENCHMARK(BM_ShowLayer)->DenseRange(0, kLayerCount - 1)->Arg(100 + kPages)->Unit(benchmark::kMicrosecond);

// Each layer alone after 15 ms asleep (exit-fade frame): where the show's cost after idling falls.
void BM_IdleThenLayer(benchmark::State& state) {
  const int layer = static_cast<int>(state.range(0));
  Replay replay(TheRecording());
  state.SetLabel(kLayerNames[layer]);
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::microseconds(15000));
    state.ResumeTiming();
    replay.Draw(2, layer);
    benchmark::DoNotOptimize(replay.Pixels()[0]);
  }
}
BENCHMARK(BM_IdleThenLayer)->DenseRange(0, kLayerCount - 1)->Iterations(150)->Unit(benchmark::kMicrosecond);

// The window's 2x enlargement alone (a 1280x1024 target, as on the Xvfb screen), back to back and
// after 15 ms asleep: one short loop of streamed stores over a source written just before it, as the
// frame leaves it. Beside BM_IdleThenFrame it shows which kind of work loses most after sleeping.
void BM_IdleThenEnlarge(benchmark::State& state) {
  constexpr int kWidth = 640, kHeight = 480, kTargetWidth = 1280, kTargetHeight = 1024;
  std::vector<uint32_t> source(static_cast<size_t>(kWidth) * kHeight);
  std::vector<uint32_t> target(static_cast<size_t>(kTargetWidth) * kTargetHeight + 4);
  uint32_t* const aligned = target.data() + ((16 - reinterpret_cast<uintptr_t>(target.data()) % 16) % 16) / 4;
  uint32_t value = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::microseconds(state.range(0)));
    std::fill(source.begin(), source.end(), ++value);
    state.ResumeTiming();
    soft::EnlargeWhole(source.data(), kWidth, kHeight, kWidth, aligned, kTargetWidth, 2);
    benchmark::DoNotOptimize(aligned[0]);
  }
}
BENCHMARK(BM_IdleThenEnlarge)->Arg(0)->Arg(15000)->Iterations(200)->Unit(benchmark::kMicrosecond);

// Start-up: a device (its back buffer) and the six pictures decoded, keyed and softened into textures.
void BM_StartupDevice(benchmark::State& state) {
  for (auto _ : state) {
    dx::RenderSystem* system = soft::CreateSoftwareRenderSystem(nullptr);
    dx::RenderDevice* device = nullptr;
    system->CreateDevice(0, dx::D3DDEVTYPE_HAL, nullptr, 0x20, nullptr, &device);
    benchmark::DoNotOptimize(device);
    device->Release();
    system->Release();
  }
}
BENCHMARK(BM_StartupDevice)->Unit(benchmark::kMicrosecond);

void BM_StartupPictures(benchmark::State& state) {
  dx::RenderSystem* system = soft::CreateSoftwareRenderSystem(nullptr);
  dx::RenderDevice* device = nullptr;
  system->CreateDevice(0, dx::D3DDEVTYPE_HAL, nullptr, 0x20, nullptr, &device);
  gfx::GifDecoder decoder;
  for (auto _ : state) {
    for (const gfx::EmbeddedPicture& picture : gfx::kEmbeddedPictures) {
      gfx::ImageTexture slot;
      slot.LoadFromGif(device, decoder, picture.data, *picture.size, picture.alphaMode);
      benchmark::DoNotOptimize(slot.texture);
      slot.ReleaseTexture();
    }
  }
  device->Release();
  system->Release();
}
BENCHMARK(BM_StartupPictures)->Unit(benchmark::kMicrosecond);

// Start-up without a release: the look at the end of the program's own file that finds no
// release pack there (this benchmark's file has none), and the show content left as it is.
void BM_StartupNoReleasePack(benchmark::State& state) {
  std::vector<uint8_t> pack;
  std::string why;
  for (auto _ : state) {
    app::ShowContent content;
    const bool read = dx::ReadProgramReleasePack(&pack, &why);
    const app::ReleaseState used = app::UseReleasePack(pack.data(), pack.size(), &content, &why);
    if (!read || used != app::ReleaseState::kNone) state.SkipWithError("a release pack where none should be");
    benchmark::DoNotOptimize(content);
  }
}
BENCHMARK(BM_StartupNoReleasePack)->Unit(benchmark::kMicrosecond);

}  // namespace
