// soft_device.cpp -- the software render system and device: device state, vertex fetch and
// transformation, triangle strips handed to the rasterizer, clearing and presenting the back buffer.
//
// It knows only what the show asks of a device: stage 0 with MODULATE (texture x diffuse, alpha
// following colour) or DISABLE, CLAMP addressing, POINT or LINEAR filters, and the blends ONE/ZERO,
// SRCALPHA/INVSRCALPHA and SRCALPHA/ONE (any other pair draws as ONE/ZERO). MODULATE with no texture
// bound shows the diffuse colour. There is no depth buffer, fog, lighting or near-plane clipping.
#include "platform/soft/soft_device.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/soft/pixel_memory.h"
#include "platform/soft/rasterizer.h"
#include "platform/soft/soft_texture.h"
#include "platform/soft/triangle_cache.h"

namespace soft {
namespace {

constexpr core::Matrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The vertex layouts the device reads: byte size and where the diffuse colour and texture coordinates sit.
struct VertexLayout {
  uint32_t size;
  bool pretransformed;
  uint32_t diffuseOffset;
  bool textured;
};

bool LayoutOf(uint32_t fvf, VertexLayout* layout) {
  if (fvf == dx::kSpriteVertexFormat) {
    *layout = {24, false, 12, true};  // x y z, diffuse, u v
    return true;
  }
  if (fvf == dx::kScreenVertexFormat) {
    *layout = {20, true, 16, false};  // x y z rhw, diffuse
    return true;
  }
  return false;
}

float ReadFloat(const uint8_t* bytes) {
  float value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

uint32_t ReadU32(const uint8_t* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

Sampling SamplingOf(uint32_t filter) {
  return filter == dx::D3DTEXF_LINEAR ? Sampling::kLinear : Sampling::kPoint;
}

constexpr int kBackBufferPixels = kBackBufferWidth * kBackBufferHeight;
// The back buffer and, while there is room, the textures: together one 2 MB page where the system
// offers them (the show's textures take about 300 KB beside the 1.2 MB back buffer).
constexpr std::size_t kPoolPixels = (std::size_t{2} << 20) / sizeof(uint32_t);

class SoftDevice final : public dx::RenderDevice {
 public:
  explicit SoftDevice(FramePresenter* presenter)
      : presenter_(presenter),
        pool_(std::make_shared<PixelPool>(kPoolPixels)),
        backBuffer_(pool_->Take(kBackBufferPixels)) {}

  const uint32_t* BackBuffer() const { return backBuffer_; }

  dx::HResult Clear(uint32_t count, const void* rects, uint32_t flags, uint32_t colour, float,
                    uint32_t) override {
    if (count != 0 || rects != nullptr) return dx::E_FAIL;  // only whole-target clears are used
    // A clear to the colour the whole buffer already holds (the black frames around start-up and
    // shutdown) has nothing to write.
    if ((flags & dx::D3DCLEAR_TARGET) && !(clearedTo_ == colour && clearedToValid_)) {
      FillColdPixels(backBuffer_, kBackBufferPixels, colour);
      clearedTo_ = colour;
      clearedToValid_ = true;
    }
    return dx::S_OK;
  }

  dx::HResult BeginScene() override { return dx::S_OK; }
  dx::HResult EndScene() override { return dx::S_OK; }

  dx::HResult Present(const void*, const void*, core::WindowHandle, const void*) override {
    cache_.EndFrame();
    if (presenter_ != nullptr) {
      presenter_->PresentFrame(backBuffer_, kBackBufferWidth, kBackBufferHeight,
                               kBackBufferWidth * static_cast<int>(sizeof(uint32_t)));
    }
    return dx::S_OK;
  }

  dx::HResult SetTransform(uint32_t state, const core::Matrix* matrix) override {
    if (state != dx::D3DTS_PROJECTION || matrix == nullptr) return dx::E_FAIL;
    projection_ = *matrix;
    return dx::S_OK;
  }

  dx::HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t, uint32_t format,
                            uint32_t, dx::RenderTexture** texture) override {
    if (texture == nullptr || levels > 1) return dx::E_FAIL;
    SoftTexture* created = SoftTexture::Create(width, height, format, pool_);
    if (created == nullptr) return dx::E_FAIL;
    *texture = created;
    return dx::S_OK;
  }

  dx::HResult SetTexture(uint32_t stage, dx::RenderTexture* texture) override {
    if (stage != 0) return texture == nullptr ? dx::S_OK : dx::E_FAIL;  // one stage is all we draw with
    SoftTexture* bound = dynamic_cast<SoftTexture*>(texture);
    if (texture != nullptr && bound == nullptr) return dx::E_FAIL;
    if (bound != nullptr) bound->AddRef();
    if (texture_ != nullptr) texture_->Release();
    texture_ = bound;
    return dx::S_OK;
  }

  dx::HResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override {
    if (stage != 0) return dx::S_OK;  // later stages stay disabled
    switch (type) {
      case dx::D3DTSS_COLOROP:
        colourOp_ = value;
        break;
      case dx::D3DTSS_MAGFILTER:
        state_.magnifyFilter = SamplingOf(value);
        break;
      case dx::D3DTSS_MINFILTER:
        state_.minifyFilter = SamplingOf(value);
        break;
      default:  // arguments are texture and diffuse, alpha follows colour, addressing clamps
        break;
    }
    return dx::S_OK;
  }

  dx::HResult SetRenderState(uint32_t state, uint32_t value) override {
    switch (state) {
      case dx::D3DRS_ALPHABLENDENABLE:
        blendEnabled_ = value != 0;
        break;
      case dx::D3DRS_SRCBLEND:
        sourceBlend_ = value;
        break;
      case dx::D3DRS_DESTBLEND:
        destinationBlend_ = value;
        break;
      case dx::D3DRS_CULLMODE:
        state_.culling = value == dx::D3DCULL_NONE ? Culling::kNone
                         : value == dx::D3DCULL_CW ? Culling::kClockwise
                                                   : Culling::kCounterClockwise;
        break;
      default:  // no depth, fog or lighting exists here; fill is always solid
        break;
    }
    return dx::S_OK;
  }

  dx::HResult SetVertexShader(uint32_t fvf) override {
    if (!LayoutOf(fvf, &layout_)) return dx::E_FAIL;
    return dx::S_OK;
  }

  dx::HResult DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                              uint32_t stride) override {
    if (primitiveType != dx::D3DPT_TRIANGLESTRIP || vertices == nullptr || layout_.size == 0 ||
        stride < layout_.size) {
      return dx::E_FAIL;
    }
    clearedToValid_ = false;
    const RasterTarget target = {backBuffer_, kBackBufferWidth, kBackBufferHeight, kBackBufferWidth};
    const RasterState state = CurrentRasterState();
    const uint8_t* bytes = static_cast<const uint8_t*>(vertices);
    // Every odd triangle of a strip has its winding reversed. A strip of one or two triangles (a
    // sprite's or a glyph's quad) is drawn as one group; longer ones slide a window of three
    // transformed vertices along.
    auto stripTriangle = [](uint32_t k, const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
      return k % 2 == 0 ? TriangleCorners{{&a, &b, &c}} : TriangleCorners{{&b, &a, &c}};
    };
    if (primitiveCount <= 2) {
      RasterVertex quad[4];
      TriangleCorners triangles[2];
      for (uint32_t n = 0; n < primitiveCount + 2; ++n)
        quad[n] = Fetch(bytes + static_cast<size_t>(n) * stride);
      for (uint32_t k = 0; k < primitiveCount; ++k)
        triangles[k] = stripTriangle(k, quad[k], quad[k + 1], quad[k + 2]);
      DrawTriangles(target, state, triangles, static_cast<int>(primitiveCount));
      return dx::S_OK;
    }
    RasterVertex window[3];
    window[0] = Fetch(bytes);
    window[1] = Fetch(bytes + stride);
    for (uint32_t k = 0; k < primitiveCount; ++k) {
      window[(k + 2) % 3] = Fetch(bytes + static_cast<size_t>(k + 2) * stride);
      const TriangleCorners triangle =
          stripTriangle(k, window[k % 3], window[(k + 1) % 3], window[(k + 2) % 3]);
      DrawTriangles(target, state, &triangle, 1);
    }
    return dx::S_OK;
  }

  uint32_t Release() override {
    delete this;
    return 0;
  }

 private:
  ~SoftDevice() override {
    if (texture_ != nullptr) texture_->Release();
  }

  RasterState CurrentRasterState() {
    RasterState state = state_;
    state.texture = colourOp_ == dx::D3DTOP_DISABLE ? nullptr : texture_;
    state.cache = &cache_;
    state.blending = Blending::kReplace;
    if (blendEnabled_ && sourceBlend_ == dx::D3DBLEND_SRCALPHA) {
      if (destinationBlend_ == dx::D3DBLEND_INVSRCALPHA) state.blending = Blending::kAlpha;
      if (destinationBlend_ == dx::D3DBLEND_ONE) state.blending = Blending::kAdditive;
    }
    return state;
  }

  // Reads one vertex and brings it to the screen: untransformed positions go through the projection
  // (world and view are identity) and the full-target viewport.
  RasterVertex Fetch(const uint8_t* bytes) const {
    RasterVertex v;
    const float x = ReadFloat(bytes), y = ReadFloat(bytes + 4), z = ReadFloat(bytes + 8);
    v.diffuse = ReadU32(bytes + layout_.diffuseOffset);
    if (layout_.textured) {
      v.u = ReadFloat(bytes + 16);
      v.v = ReadFloat(bytes + 20);
    }
    if (layout_.pretransformed) {
      v.x = x;
      v.y = y;
      return v;
    }
    const auto& m = projection_.m;
    float clipX = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    float clipY = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    const float clipW = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
    if (!(clipW > 0.0f)) {  // behind the eye: no clipping here, so the triangle is dropped
      v.x = v.y = std::numeric_limits<float>::quiet_NaN();
      return v;
    }
    if (clipW != 1.0f) {
      clipX /= clipW;
      clipY /= clipW;
    }
    v.x = (1.0f + clipX) * (kBackBufferWidth * 0.5f);
    v.y = (1.0f - clipY) * (kBackBufferHeight * 0.5f);
    return v;
  }

  FramePresenter* presenter_;
  std::shared_ptr<PixelPool> pool_;
  uint32_t* backBuffer_;  // in pool_, which always has room for it
  TriangleCache cache_;
  // Whether every pixel holds clearedTo_ (true from the start: the buffer comes zeroed).
  uint32_t clearedTo_ = 0;
  bool clearedToValid_ = true;
  core::Matrix projection_ = kIdentity;
  VertexLayout layout_ = {};
  SoftTexture* texture_ = nullptr;
  uint32_t colourOp_ = dx::D3DTOP_MODULATE;
  bool blendEnabled_ = false;
  uint32_t sourceBlend_ = dx::D3DBLEND_ONE;
  uint32_t destinationBlend_ = dx::D3DBLEND_ZERO;
  RasterState state_;
};

class SoftRenderSystem final : public dx::RenderSystem {
 public:
  explicit SoftRenderSystem(FramePresenter* presenter) : presenter_(presenter) {}

  // The device is always 640x480 A8R8G8B8, whatever the parameters ask for.
  dx::HResult CreateDevice(uint32_t, uint32_t, core::WindowHandle, uint32_t, dx::PresentParameters*,
                           dx::RenderDevice** device) override {
    if (device == nullptr) return dx::E_FAIL;
    *device = new SoftDevice(presenter_);
    return dx::S_OK;
  }

  uint32_t Release() override {
    delete this;
    return 0;
  }

 private:
  ~SoftRenderSystem() override = default;

  FramePresenter* presenter_;
};

}  // namespace

dx::RenderSystem* CreateSoftwareRenderSystem(FramePresenter* presenter) {
  return new SoftRenderSystem(presenter);
}

const uint32_t* SoftwareBackBuffer(dx::RenderDevice* device) {
  const SoftDevice* soft = dynamic_cast<const SoftDevice*>(device);
  return soft != nullptr ? soft->BackBuffer() : nullptr;
}

}  // namespace soft
