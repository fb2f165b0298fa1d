// d3d8_render_system.cpp -- the Direct3D 8 adapters: our seam's calls become the interface calls
// of the same name with the same arguments.
#include "platform/win32/d3d8_render_system.h"

#include <cstring>

// clang-format off
#include <windows.h>
#include <d3d8.h>
// clang-format on

namespace win32 {
namespace {

constexpr UINT kFrameWidth = 640;
constexpr UINT kFrameHeight = 480;

class D3D8Texture final : public dx::RenderTexture {
 public:
  explicit D3D8Texture(IDirect3DTexture8* texture) : texture_(texture) {}

  dx::HResult LockRect(uint32_t level, dx::LockedRect* locked, const void* rect, uint32_t flags) override {
    D3DLOCKED_RECT real = {};
    const HRESULT result = texture_->LockRect(level, &real, static_cast<const RECT*>(rect), flags);
    locked->Pitch = real.Pitch;
    locked->pBits = real.pBits;
    return result;
  }
  dx::HResult UnlockRect(uint32_t level) override { return texture_->UnlockRect(level); }
  uint32_t Release() override {
    const ULONG left = texture_->Release();
    delete this;
    return left;
  }

  IDirect3DTexture8* texture() const { return texture_; }

 private:
  ~D3D8Texture() override = default;

  IDirect3DTexture8* texture_;
};

// The seam promises a new texture with every texel zero; the managed pool makes no such
// promise, so the adapter clears level 0 once when it is made.
void ZeroLevel0(IDirect3DTexture8* texture, UINT width, UINT height) {
  D3DLOCKED_RECT locked = {};
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return;
  auto* row = static_cast<unsigned char*>(locked.pBits);
  for (UINT y = 0; y < height; ++y, row += locked.Pitch) std::memset(row, 0, width * 4);
  texture->UnlockRect(0);
}

class D3D8Device final : public dx::RenderDevice {
 public:
  D3D8Device(IDirect3DDevice8* device, FrameCopy* frameCopy) : device_(device), frameCopy_(frameCopy) {}

  dx::HResult Clear(uint32_t count, const void* rects, uint32_t flags, uint32_t colour, float z,
                    uint32_t stencil) override {
    return device_->Clear(count, static_cast<const D3DRECT*>(rects), flags, colour, z, stencil);
  }
  dx::HResult BeginScene() override { return device_->BeginScene(); }
  dx::HResult EndScene() override { return device_->EndScene(); }
  dx::HResult Present(const void* src, const void* dst, dx::WindowHandle window, const void* dirty) override {
    // The back buffer's content is undefined once presented (discard swap effect): copy it first.
    const bool copied = frameCopy_ && frameCopy_->WantsFrame() && CopyBackBuffer();
    const HRESULT result = device_->Present(static_cast<const RECT*>(src), static_cast<const RECT*>(dst),
                                            static_cast<HWND>(window), static_cast<const RGNDATA*>(dirty));
    if (copied) HandOverCopy();
    return result;
  }
  dx::HResult SetTransform(uint32_t state, const dx::Matrix* matrix) override {
    D3DMATRIX real;
    static_assert(sizeof(real) == sizeof(*matrix), "a 4x4 float matrix on both sides");
    std::memcpy(&real, matrix, sizeof(real));
    return device_->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(state), &real);
  }
  dx::HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                            uint32_t pool, dx::RenderTexture** texture) override {
    IDirect3DTexture8* real = nullptr;
    const HRESULT result = device_->CreateTexture(
        width, height, levels, usage, static_cast<D3DFORMAT>(format), static_cast<D3DPOOL>(pool), &real);
    if (FAILED(result) || !real) {
      *texture = nullptr;
      return FAILED(result) ? result : E_FAIL;
    }
    ZeroLevel0(real, width, height);
    *texture = new D3D8Texture(real);
    return result;
  }
  dx::HResult SetTexture(uint32_t stage, dx::RenderTexture* texture) override {
    // Every texture this device sees was made by it.
    IDirect3DTexture8* real = texture ? static_cast<D3D8Texture*>(texture)->texture() : nullptr;
    return device_->SetTexture(stage, real);
  }
  dx::HResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override {
    return device_->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), value);
  }
  dx::HResult SetRenderState(uint32_t state, uint32_t value) override {
    return device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
  }
  dx::HResult SetVertexShader(uint32_t fvf) override { return device_->SetVertexShader(fvf); }
  dx::HResult DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                              uint32_t stride) override {
    return device_->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(primitiveType), primitiveCount, vertices,
                                    stride);
  }
  uint32_t Release() override {
    if (frameSurface_) frameSurface_->Release();
    const ULONG left = device_->Release();
    delete this;
    return left;
  }

 private:
  ~D3D8Device() override = default;

  // CopyRects from the back buffer into a system-memory surface of the same size and format
  // (the back buffer itself is not lockable: the show creates it without that flag).
  bool CopyBackBuffer() {
    if (!frameSurface_ &&
        FAILED(device_->CreateImageSurface(kFrameWidth, kFrameHeight, D3DFMT_A8R8G8B8, &frameSurface_))) {
      frameSurface_ = nullptr;
      return false;
    }
    IDirect3DSurface8* backBuffer = nullptr;
    if (FAILED(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) return false;
    const HRESULT result = device_->CopyRects(backBuffer, nullptr, 0, frameSurface_, nullptr);
    backBuffer->Release();
    return SUCCEEDED(result);
  }

  void HandOverCopy() {
    D3DLOCKED_RECT locked = {};
    if (FAILED(frameSurface_->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return;
    frameCopy_->CopyFrame(static_cast<const uint32_t*>(locked.pBits), kFrameWidth, kFrameHeight,
                          locked.Pitch);
    frameSurface_->UnlockRect();
  }

  IDirect3DDevice8* device_;
  FrameCopy* frameCopy_;
  IDirect3DSurface8* frameSurface_ = nullptr;
};

class D3D8System final : public dx::RenderSystem {
 public:
  D3D8System(IDirect3D8* direct3D, FrameCopy* frameCopy) : direct3D_(direct3D), frameCopy_(frameCopy) {}

  dx::HResult CreateDevice(uint32_t adapter, uint32_t deviceType, dx::WindowHandle focusWindow,
                           uint32_t behaviourFlags, dx::PresentParameters* parameters,
                           dx::RenderDevice** device) override {
    D3DPRESENT_PARAMETERS real = {};
    real.BackBufferWidth = parameters->BackBufferWidth;
    real.BackBufferHeight = parameters->BackBufferHeight;
    real.BackBufferFormat = static_cast<D3DFORMAT>(parameters->BackBufferFormat);
    real.BackBufferCount = parameters->BackBufferCount;
    real.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(parameters->MultiSampleType);
    real.SwapEffect = static_cast<D3DSWAPEFFECT>(parameters->SwapEffect);
    real.hDeviceWindow = static_cast<HWND>(parameters->hDeviceWindow);
    real.Windowed = parameters->Windowed;
    real.EnableAutoDepthStencil = parameters->EnableAutoDepthStencil;
    real.AutoDepthStencilFormat = static_cast<D3DFORMAT>(parameters->AutoDepthStencilFormat);
    real.Flags = parameters->Flags;
    real.FullScreen_RefreshRateInHz = parameters->FullScreen_RefreshRateInHz;
    real.FullScreen_PresentationInterval = parameters->FullScreen_PresentationInterval;
    IDirect3DDevice8* created = nullptr;
    const HRESULT result =
        direct3D_->CreateDevice(adapter, static_cast<D3DDEVTYPE>(deviceType), static_cast<HWND>(focusWindow),
                                behaviourFlags, &real, &created);
    *device = (SUCCEEDED(result) && created) ? new D3D8Device(created, frameCopy_) : nullptr;
    return result;
  }
  uint32_t Release() override {
    const ULONG left = direct3D_->Release();
    delete this;
    return left;
  }

 private:
  ~D3D8System() override = default;

  IDirect3D8* direct3D_;
  FrameCopy* frameCopy_;
};

}  // namespace

dx::RenderSystem* Direct3DCreate8WithFrameCopy(uint32_t sdkVersion, FrameCopy* frameCopy) {
  IDirect3D8* direct3D = ::Direct3DCreate8(sdkVersion);
  return direct3D ? new D3D8System(direct3D, frameCopy) : nullptr;
}

dx::RenderSystem* Direct3DCreate8(uint32_t sdkVersion) {
  return Direct3DCreate8WithFrameCopy(sdkVersion, nullptr);
}

}  // namespace win32
