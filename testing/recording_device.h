// recording_device.h -- the tests' one stand-in render device: it keeps every call as a line of
// text and every quad's vertices with the texture bound for it, and makes textures whose rows
// are padded with a marker, with switches to refuse making or locking them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/sprite.h"
#include "platform/render_device.h"

namespace testsupport {

// Written past the end of every row of a recorded texture.
constexpr uint32_t kRowPadding = 0xDEADBEEFu;

// A texture whose rows are `pitch` pixels apart; the padding past each row holds kRowPadding.
class RecordedTexture final : public dx::RenderTexture {
 public:
  RecordedTexture(int textureWidth, int textureHeight, int rowPitch, int* releases)
      : width(textureWidth),
        height(textureHeight),
        pitch(rowPitch),
        texels(static_cast<size_t>(rowPitch) * textureHeight, 0),
        releases_(releases) {
    for (int y = 0; y < height; ++y) {
      for (int x = width; x < pitch; ++x) texels[static_cast<size_t>(y) * pitch + x] = kRowPadding;
    }
  }
  dx::HResult LockRect(uint32_t, dx::LockedRect* locked, const void*, uint32_t) override {
    if (failLock) return dx::E_FAIL;
    locked->Pitch = pitch * 4;
    locked->pBits = texels.data();
    return 0;
  }
  dx::HResult UnlockRect(uint32_t) override { return 0; }
  uint32_t Release() override {
    if (releases_ != nullptr) {
      ++*releases_;
      delete this;
    }
    return 0;
  }
  uint32_t At(int x, int y) const { return texels[static_cast<size_t>(y) * pitch + x]; }

  int width, height, pitch;
  std::vector<uint32_t> texels;
  bool failLock = false;

 private:
  int* releases_;  // null for a texture the test owns itself
};

class RecordingDevice final : public dx::RenderDevice {
 public:
  struct Quad {
    const dx::RenderTexture* texture;
    uint32_t stride;
    core::SpriteVertex sprite[4];
    core::ScreenVertex screen[4];
  };

  dx::HResult Clear(uint32_t, const void*, uint32_t, uint32_t, float, uint32_t) override {
    return Log("Clear");
  }
  dx::HResult BeginScene() override { return Log("BeginScene"); }
  dx::HResult EndScene() override { return Log("EndScene"); }
  dx::HResult Present(const void*, const void*, core::WindowHandle, const void*) override {
    return Log("Present");
  }
  dx::HResult SetTransform(uint32_t, const core::Matrix*) override { return Log("SetTransform"); }
  // An A8R8G8B8 managed texture of one level, `extraPitch` pixels of padding a row.
  dx::HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                            uint32_t pool, dx::RenderTexture** texture) override {
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(usage, 0u);
    EXPECT_EQ(format, dx::D3DFMT_A8R8G8B8);
    EXPECT_EQ(pool, dx::D3DPOOL_MANAGED);
    Log("CreateTexture " + std::to_string(width) + "x" + std::to_string(height));
    if (failCreate) return dx::E_FAIL;
    lastTexture = new RecordedTexture(static_cast<int>(width), static_cast<int>(height),
                                      static_cast<int>(width) + extraPitch, &releases);
    lastTexture->failLock = failLock;
    *texture = lastTexture;
    return 0;
  }
  dx::HResult SetTexture(uint32_t stage, dx::RenderTexture* texture) override {
    bound_ = texture;
    return Log("SetTexture " + std::to_string(stage) + (texture ? " texture" : " null"));
  }
  dx::HResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override {
    return Log("SetTextureStageState " + std::to_string(stage) + " " + std::to_string(type) + " " +
               std::to_string(value));
  }
  dx::HResult SetRenderState(uint32_t state, uint32_t value) override {
    return Log("SetRenderState " + std::to_string(state) + " " + std::to_string(value));
  }
  dx::HResult SetVertexShader(uint32_t fvf) override { return Log("SetVertexShader " + std::to_string(fvf)); }
  dx::HResult DrawPrimitiveUP(uint32_t type, uint32_t count, const void* vertices, uint32_t stride) override {
    Quad quad = {bound_, stride, {}, {}};
    if (stride == sizeof(core::SpriteVertex)) std::memcpy(quad.sprite, vertices, sizeof quad.sprite);
    if (stride == sizeof(core::ScreenVertex)) std::memcpy(quad.screen, vertices, sizeof quad.screen);
    quads.push_back(quad);
    return Log("DrawPrimitiveUP " + std::to_string(type) + " " + std::to_string(count) + " " +
               std::to_string(stride));
  }
  uint32_t Release() override { return 0; }

  // Forgets the calls and quads recorded so far.
  void Reset() {
    calls.clear();
    quads.clear();
  }

  std::vector<std::string> calls;
  std::vector<Quad> quads;
  // Texture making: the padding of each row, the two refusals, and what was made.
  int extraPitch = 3;
  bool failCreate = false;
  bool failLock = false;
  int releases = 0;
  RecordedTexture* lastTexture = nullptr;

 private:
  dx::HResult Log(std::string line) {
    calls.push_back(std::move(line));
    return 0;
  }
  const dx::RenderTexture* bound_ = nullptr;
};

}  // namespace testsupport
