// trace_device.cpp -- the tracing decorator of the render device.
#include "tools/common/trace_device.h"

#include <cstring>
#include <utility>

#include "core/crc32.h"

namespace tools {
namespace {

// Writes the calls made on a render device as lines of text while passing them on to the real one.
// The wrapped render system hands out a TracingDevice, which in turn hands out numbered
// TracingTextures, so later calls come back through the wrappers. A traced call is mostly written
// first and then forwarded, with a texture's wrapper taken off on the way. Device and textures
// share one stream through Line, which also marks the change of frame. Each wrapper deletes itself
// in Release.
const char* RenderStateName(uint32_t state) {
  switch (state) {
    case dx::D3DRS_ZENABLE:
      return "ZENABLE";
    case dx::D3DRS_FILLMODE:
      return "FILLMODE";
    case dx::D3DRS_SRCBLEND:
      return "SRCBLEND";
    case dx::D3DRS_DESTBLEND:
      return "DESTBLEND";
    case dx::D3DRS_CULLMODE:
      return "CULLMODE";
    case dx::D3DRS_ALPHABLENDENABLE:
      return "ALPHABLENDENABLE";
    case dx::D3DRS_FOGENABLE:
      return "FOGENABLE";
    case dx::D3DRS_FOGTABLEMODE:
      return "FOGTABLEMODE";
    case dx::D3DRS_LIGHTING:
      return "LIGHTING";
    default:
      return nullptr;
  }
}

// Null means the type has no name here, and SetTextureStageState then prints its number instead.
const char* StageStateName(uint32_t type) {
  switch (type) {
    case dx::D3DTSS_COLOROP:
      return "COLOROP";
    case dx::D3DTSS_COLORARG1:
      return "COLORARG1";
    case dx::D3DTSS_COLORARG2:
      return "COLORARG2";
    case dx::D3DTSS_ALPHAOP:
      return "ALPHAOP";
    case dx::D3DTSS_ALPHAARG1:
      return "ALPHAARG1";
    case dx::D3DTSS_ALPHAARG2:
      return "ALPHAARG2";
    case dx::D3DTSS_ADDRESSU:
      return "ADDRESSU";
    case dx::D3DTSS_ADDRESSV:
      return "ADDRESSV";
    case dx::D3DTSS_MAGFILTER:
      return "MAGFILTER";
    case dx::D3DTSS_MINFILTER:
      return "MINFILTER";
    default:
      return nullptr;
  }
}

// Declared ahead because each class needs the other: textures write through the device and the
// device creates textures. That is also why LockRect and UnlockRect are defined after both.
class TracingDevice;

// Stands in for one texture and remembers its size and current lock, from which UnlockRect
// computes the checksum. The device is held by plain pointer, so its wrapper must still exist
// whenever a texture is locked or unlocked.
class TracingTexture final : public dx::RenderTexture {
 public:
  TracingTexture(dx::RenderTexture* inner, TracingDevice* device, int number, uint32_t width, uint32_t height)
      : inner_(inner), device_(device), number_(number), width_(width), height_(height) {}

  dx::HResult LockRect(uint32_t level, dx::LockedRect* locked, const void* rect, uint32_t flags) override;
  dx::HResult UnlockRect(uint32_t level) override;
  uint32_t Release() override {
    const uint32_t left = inner_->Release();
    // The wrapper keeps no count of its own: the first Release ends it, whatever count the inner
    // texture returns, and it must not be used afterwards.
    delete this;
    return left;
  }

  dx::RenderTexture* inner() const { return inner_; }
  int number() const { return number_; }

 private:
  ~TracingTexture() override = default;

  dx::RenderTexture* inner_;
  TracingDevice* device_;
  int number_;
  uint32_t width_, height_;
  // The area given by the last successful LockRect; a null pBits means there is nothing to
  // checksum.
  dx::LockedRect locked_{0, nullptr};
};

// Forwards to the inner device and keeps the little state the trace needs: the last frame seen,
// the number of textures asked for and the current vertex format.
class TracingDevice final : public dx::RenderDevice {
 public:
  TracingDevice(dx::RenderDevice* inner, std::FILE* out, std::function<int64_t()> currentFrame)
      : inner_(inner), out_(out), currentFrame_(std::move(currentFrame)) {
    // Starting from the present frame means that no frame line appears until the number changes.
    // Without a frame function there are no frame lines at all.
    lastFrame_ = currentFrame_ ? currentFrame_() : 0;
  }

  // Starts a line: first the "frame P" line when a new Render call has begun.
  std::FILE* Line() {
    if (currentFrame_) {
      const int64_t frame = currentFrame_();
      // Frames in which nothing was traced leave no line: going from 3 to 5 with no call in
      // between prints only "frame 5".
      if (frame != lastFrame_) {
        lastFrame_ = frame;
        std::fprintf(out_, "frame %lld\n", static_cast<long long>(frame));
      }
    }
    return out_;
  }

  dx::HResult Clear(uint32_t count, const void* rects, uint32_t flags, uint32_t colour, float z,
                    uint32_t stencil) override {
    // Only the colour is written; the other arguments are forwarded without a trace.
    std::fprintf(Line(), "Clear 0x%08x\n", colour);
    return inner_->Clear(count, rects, flags, colour, z, stencil);
  }
  dx::HResult BeginScene() override {
    std::fputs("BeginScene\n", Line());
    return inner_->BeginScene();
  }
  dx::HResult EndScene() override {
    std::fputs("EndScene\n", Line());
    return inner_->EndScene();
  }
  dx::HResult Present(const void* src, const void* dst, core::WindowHandle window,
                      const void* dirty) override {
    std::fputs("Present\n", Line());
    return inner_->Present(src, dst, window, dirty);
  }
  dx::HResult SetTransform(uint32_t state, const core::Matrix* matrix) override {
    std::FILE* out = Line();
    std::fputs(state == dx::D3DTS_PROJECTION ? "SetTransform PROJECTION" : "SetTransform OTHER", out);
    for (int row = 0; row < 4; ++row) {
      for (int col = 0; col < 4; ++col) std::fprintf(out, " %.9g", static_cast<double>(matrix->m[row][col]));
    }
    std::fputc('\n', out);
    return inner_->SetTransform(state, matrix);
  }
  dx::HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                            uint32_t pool, dx::RenderTexture** texture) override {
    // The number is taken before the result is known, so a failed creation uses one up: if tex2
    // fails, the next is tex3. The caller then gets a null texture along with the inner device's
    // result.
    const int number = ++textureCount_;
    std::fprintf(Line(), "CreateTexture %u %u tex%d\n", width, height, number);
    dx::RenderTexture* inner = nullptr;
    const dx::HResult result = inner_->CreateTexture(width, height, levels, usage, format, pool, &inner);
    *texture = (result == 0 && inner) ? new TracingTexture(inner, this, number, width, height) : nullptr;
    return result;
  }
  dx::HResult SetTexture(uint32_t stage, dx::RenderTexture* texture) override {
    // Unchecked cast: the texture must be null or come from this wrapper's CreateTexture. The
    // inner device has to receive its own texture, not the wrapper.
    auto* traced = static_cast<TracingTexture*>(texture);
    if (traced) {
      std::fprintf(Line(), "SetTexture %u tex%d\n", stage, traced->number());
    } else {
      std::fprintf(Line(), "SetTexture %u null\n", stage);
    }
    return inner_->SetTexture(stage, traced ? traced->inner() : nullptr);
  }
  dx::HResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override {
    const char* name = StageStateName(type);
    if (name) {
      std::fprintf(Line(), "SetTextureStageState %u %s %u\n", stage, name, value);
    } else {
      std::fprintf(Line(), "SetTextureStageState %u %u %u\n", stage, type, value);
    }
    return inner_->SetTextureStageState(stage, type, value);
  }
  dx::HResult SetRenderState(uint32_t state, uint32_t value) override {
    const char* name = RenderStateName(state);
    if (name) {
      std::fprintf(Line(), "SetRenderState %s %u\n", name, value);
    } else {
      std::fprintf(Line(), "SetRenderState %u %u\n", state, value);
    }
    return inner_->SetRenderState(state, value);
  }
  dx::HResult SetVertexShader(uint32_t fvf) override {
    // Remembered because DrawPrimitiveUP has no argument that tells how its vertices are laid out.
    fvf_ = fvf;
    std::fprintf(Line(), "SetVertexShader 0x%x\n", fvf);
    return inner_->SetVertexShader(fvf);
  }
  dx::HResult DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                              uint32_t stride) override {
    std::FILE* out = Line();
    std::fprintf(out, "DrawPrimitiveUP %u %u %u", primitiveType, primitiveCount, stride);
    const bool pretransformed = (fvf_ & dx::D3DFVF_XYZRHW) != 0;
    // A strip of n triangles has n + 2 vertices, so 2 triangles list 4. Other primitive types get
    // a count of 0 and are written without vertices.
    const uint32_t vertexCount = primitiveType == dx::D3DPT_TRIANGLESTRIP ? primitiveCount + 2 : 0;
    const auto* bytes = static_cast<const unsigned char*>(vertices);
    for (uint32_t v = 0; v < vertexCount; ++v, bytes += stride) {
      float f[4];
      uint32_t colour;
      // Pretransformed vertices have four floats and then the colour at byte 16. The others have
      // three floats, the colour at byte 12 and two texture coordinates from byte 16. Bytes beyond
      // these are stepped over by the stride and not written.
      if (pretransformed) {
        // memcpy reads the fields without needing the caller's buffer to be aligned.
        std::memcpy(f, bytes, 16);
        std::memcpy(&colour, bytes + 16, 4);
        // Nine significant digits are enough to get the same 32-bit float back: 0.1f prints as
        // 0.100000001.
        std::fprintf(out, " %.9g %.9g %.9g %.9g 0x%08x", f[0], f[1], f[2], f[3], colour);
      } else {
        float uv[2];
        std::memcpy(f, bytes, 12);
        std::memcpy(&colour, bytes + 12, 4);
        std::memcpy(uv, bytes + 16, 8);
        std::fprintf(out, " %.9g %.9g %.9g 0x%08x %.9g %.9g", f[0], f[1], f[2], colour, uv[0], uv[1]);
      }
    }
    std::fputc('\n', out);
    return inner_->DrawPrimitiveUP(primitiveType, primitiveCount, vertices, stride);
  }
  uint32_t Release() override {
    // The stream belongs to the caller, so it is flushed here but left open.
    std::fflush(out_);
    const uint32_t left = inner_->Release();
    delete this;
    return left;
  }

  dx::RenderDevice* inner() const { return inner_; }

 private:
  ~TracingDevice() override = default;

  dx::RenderDevice* inner_;
  std::FILE* out_;
  std::function<int64_t()> currentFrame_;
  int64_t lastFrame_ = 0;
  int textureCount_ = 0;
  uint32_t fvf_ = 0;
};

dx::HResult TracingTexture::LockRect(uint32_t level, dx::LockedRect* locked, const void* rect,
                                     uint32_t flags) {
  std::fprintf(device_->Line(), "LockRect tex%d\n", number_);
  const dx::HResult result = inner_->LockRect(level, locked, rect, flags);
  // Results of 0 and above are successes. After a failure the record is cleared, so that
  // UnlockRect does not read through an old pointer.
  locked_ = result >= 0 ? *locked : dx::LockedRect{0, nullptr};
  return result;
}

dx::HResult TracingTexture::UnlockRect(uint32_t level) {
  // The CRC covers the texels row by row, W pixels a row (no pitch padding), each pixel
  // as its bytes in memory order B, G, R, A.
  uint32_t crc = 0;
  // Has to happen before the inner UnlockRect, as the pixels may be read only while the texture is
  // locked. The sum is carried from row to row: at width 64 each row adds 256 bytes, however large
  // the pitch. With no lock recorded, zero is printed.
  if (locked_.pBits) {
    const auto* row = static_cast<const uint8_t*>(locked_.pBits);
    for (uint32_t y = 0; y < height_; ++y, row += locked_.Pitch) crc = core::Crc32(crc, row, width_ * 4);
  }
  std::fprintf(device_->Line(), "UnlockRect tex%d crc32=%08lx\n", number_, static_cast<unsigned long>(crc));
  locked_ = dx::LockedRect{0, nullptr};
  return inner_->UnlockRect(level);
}

// The outermost wrapper, whose one task is to put a TracingDevice around each device that is
// created.
class TracingRenderSystem final : public dx::RenderSystem {
 public:
  TracingRenderSystem(dx::RenderSystem* inner, std::FILE* out, std::function<int64_t()> currentFrame)
      : inner_(inner), out_(out), currentFrame_(std::move(currentFrame)) {}

  dx::HResult CreateDevice(uint32_t adapter, uint32_t deviceType, core::WindowHandle focusWindow,
                           uint32_t behaviourFlags, dx::PresentParameters* parameters,
                           dx::RenderDevice** device) override {
    dx::RenderDevice* inner = nullptr;
    // The frame function is copied into the device, not moved, so that a further CreateDevice
    // still finds it here. On failure the caller gets a null device and the inner result.
    const dx::HResult result =
        inner_->CreateDevice(adapter, deviceType, focusWindow, behaviourFlags, parameters, &inner);
    *device = (result >= 0 && inner) ? new TracingDevice(inner, out_, currentFrame_) : nullptr;
    return result;
  }
  uint32_t Release() override {
    const uint32_t left = inner_->Release();
    delete this;
    return left;
  }

 private:
  ~TracingRenderSystem() override = default;

  dx::RenderSystem* inner_;
  std::FILE* out_;
  std::function<int64_t()> currentFrame_;
};

}  // namespace

// The wrapper takes over the caller's hold on inner: releasing the wrapper releases inner too. The
// stream must stay open as long as the wrapper or its devices are in use. A null inner gives null.
dx::RenderSystem* CreateTracingRenderSystem(dx::RenderSystem* inner, std::FILE* out,
                                            std::function<int64_t()> currentFrame) {
  return inner ? new TracingRenderSystem(inner, out, std::move(currentFrame)) : nullptr;
}

// A device that is not a tracing one comes back unchanged, and so does null, because dynamic_cast
// of null gives null. No reference is added, so the result lives no longer than the device's own
// references keep it.
dx::RenderDevice* UnwrapTracingDevice(dx::RenderDevice* device) {
  auto* tracing = dynamic_cast<TracingDevice*>(device);
  return tracing ? tracing->inner() : device;
}

}  // namespace tools
