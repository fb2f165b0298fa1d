// d3d8_render_system.cpp -- the Direct3D 8 adapters: our seam's calls become the interface calls
// of the same name with the same arguments, but for three choices made here and explained where
// they are made: hardware vertex processing first, rewritten textures made dynamic, and a
// windowed device when the full-screen one cannot be made.
#include "platform/win32/d3d8_render_system.h"

#include <algorithm>
#include <cstring>
#include <vector>

// clang-format off
#include <windows.h>
#include <d3d8.h>
// clang-format on

namespace win32 {
namespace {

constexpr UINT kFrameWidth = 640;
constexpr UINT kFrameHeight = 480;

// Wine ends a device's command-stream thread when the device goes, and the thread's last steps
// run after the release has returned: a process that ends in that moment (the show releases its
// device just before it exits) can crash in Wine's own ending of the thread, with a signal for
// its exit status. A short grace after the last release lets the thread finish; Windows itself
// needs none.
constexpr DWORD kWineThreadGraceMs = 100;

bool RunsOnWine() {
  static const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

// A managed texture keeps a system-memory copy that the runtime uploads after every unlock;
// under a command-stream runtime each such lock also waits for the queued frame to drain.
// A texture the show locks again after its first fill is rewritten frame after frame, so it
// moves to a dynamic texture: the show then writes a copy of its texels held here, and each
// unlock hands the whole copy over with a discarding lock, which never waits. The show sees
// the same texels either way: the copy keeps what it wrote before, as a managed texture does.
class D3D8Texture final : public dx::RenderTexture {
 public:
  D3D8Texture(IDirect3DDevice8* device, IDirect3DTexture8* texture, UINT width, UINT height, UINT levels,
              D3DFORMAT format, bool dynamicCapable)
      : device_(device),
        texture_(texture),
        width_(width),
        height_(height),
        canMove_(dynamicCapable && levels == 1 && (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8)),
        format_(format) {}

  dx::HResult LockRect(uint32_t level, dx::LockedRect* locked, const void* rect, uint32_t flags) override {
    if (++locks_ == 2 && canMove_) MoveToDynamic();
    if (!copy_.empty()) {
      if (level != 0) return D3DERR_INVALIDCALL;
      const auto* area = static_cast<const RECT*>(rect);
      if (area &&
          (area->left < 0 || area->top < 0 || area->left >= area->right || area->top >= area->bottom ||
           static_cast<UINT>(area->right) > width_ || static_cast<UINT>(area->bottom) > height_)) {
        return D3DERR_INVALIDCALL;
      }
      const size_t first =
          area ? static_cast<size_t>(area->top) * width_ + static_cast<size_t>(area->left) : 0;
      locked->Pitch = static_cast<int32_t>(width_ * 4);
      locked->pBits = copy_.data() + first;
      return D3D_OK;
    }
    D3DLOCKED_RECT real = {};
    const HRESULT result = texture_->LockRect(level, &real, static_cast<const RECT*>(rect), flags);
    locked->Pitch = real.Pitch;
    locked->pBits = real.pBits;
    return result;
  }
  dx::HResult UnlockRect(uint32_t level) override {
    if (copy_.empty()) return texture_->UnlockRect(level);
    if (level != 0) return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT real = {};
    const HRESULT result = texture_->LockRect(0, &real, nullptr, D3DLOCK_DISCARD);
    if (FAILED(result)) return result;
    auto* row = static_cast<unsigned char*>(real.pBits);
    for (UINT y = 0; y < height_; ++y, row += real.Pitch) {
      std::memcpy(row, copy_.data() + static_cast<size_t>(y) * width_, width_ * 4);
    }
    return texture_->UnlockRect(0);
  }
  uint32_t Release() override {
    const ULONG left = texture_->Release();
    delete this;
    return left;
  }

  IDirect3DTexture8* texture() const { return texture_; }

 private:
  ~D3D8Texture() override = default;

  // Once, at the second lock: the texels so far into the copy, then a dynamic texture in the
  // managed one's place. When any step fails the texture simply stays managed.
  void MoveToDynamic() {
    IDirect3DTexture8* dynamic = nullptr;
    if (FAILED(device_->CreateTexture(width_, height_, 1, D3DUSAGE_DYNAMIC, format_, D3DPOOL_DEFAULT,
                                      &dynamic)) ||
        !dynamic) {
      return;
    }
    D3DLOCKED_RECT real = {};
    if (FAILED(texture_->LockRect(0, &real, nullptr, D3DLOCK_READONLY))) {
      dynamic->Release();
      return;
    }
    copy_.resize(static_cast<size_t>(width_) * height_);
    const auto* row = static_cast<const unsigned char*>(real.pBits);
    for (UINT y = 0; y < height_; ++y, row += real.Pitch) {
      std::memcpy(copy_.data() + static_cast<size_t>(y) * width_, row, width_ * 4);
    }
    texture_->UnlockRect(0);
    // A stage that still holds the managed texture keeps its own reference; the show sets
    // its texture again before every draw.
    texture_->Release();
    texture_ = dynamic;
  }

  IDirect3DDevice8* device_;
  IDirect3DTexture8* texture_;
  UINT width_, height_;
  bool canMove_;
  D3DFORMAT format_;
  int locks_ = 0;
  std::vector<uint32_t> copy_;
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
  // `presentRect`: where in the window a windowed device puts the picture; null at full screen.
  D3D8Device(IDirect3DDevice8* device, FrameCopy* frameCopy, const RECT* presentRect)
      : device_(device), frameCopy_(frameCopy), windowed_(presentRect != nullptr) {
    if (presentRect) presentRect_ = *presentRect;
  }

  dx::HResult Clear(uint32_t count, const void* rects, uint32_t flags, uint32_t colour, float z,
                    uint32_t stencil) override {
    return device_->Clear(count, static_cast<const D3DRECT*>(rects), flags, colour, z, stencil);
  }
  dx::HResult BeginScene() override { return device_->BeginScene(); }
  dx::HResult EndScene() override { return device_->EndScene(); }
  dx::HResult Present(const void* src, const void* dst, core::WindowHandle window,
                      const void* dirty) override {
    // The back buffer's content is undefined once presented (discard swap effect): copy it first.
    const bool copied = frameCopy_ && frameCopy_->WantsFrame() && CopyBackBuffer();
    const RECT* target = static_cast<const RECT*>(dst);
    if (windowed_ && !target) target = &presentRect_;
    const HRESULT result = device_->Present(static_cast<const RECT*>(src), target, static_cast<HWND>(window),
                                            static_cast<const RGNDATA*>(dirty));
    if (copied) HandOverCopy();
    return result;
  }
  dx::HResult SetTransform(uint32_t state, const core::Matrix* matrix) override {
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
    *texture = new D3D8Texture(device_, real, width, height, levels, static_cast<D3DFORMAT>(format),
                               pool == D3DPOOL_MANAGED && usage == 0 && DynamicTextures());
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
    if (left == 0 && RunsOnWine()) Sleep(kWineThreadGraceMs);
    return left;
  }

 private:
  ~D3D8Device() override = default;

  // CopyRects from the back buffer into a system-memory surface of the same size and format
  // (the back buffer itself is not lockable: the show creates it without that flag).
  // The surface takes the back buffer's format: a windowed device may have the desktop's
  // X8R8G8B8, whose fourth byte the copy's reader ignores.
  bool CopyBackBuffer() {
    IDirect3DSurface8* backBuffer = nullptr;
    if (FAILED(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) return false;
    D3DSURFACE_DESC desc = {};
    if (!frameSurface_ &&
        (FAILED(backBuffer->GetDesc(&desc)) ||
         (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) ||
         FAILED(device_->CreateImageSurface(kFrameWidth, kFrameHeight, desc.Format, &frameSurface_)))) {
      frameSurface_ = nullptr;
      backBuffer->Release();
      return false;
    }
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

  bool DynamicTextures() {
    D3DCAPS8 caps = {};
    return SUCCEEDED(device_->GetDeviceCaps(&caps)) && (caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES);
  }

  IDirect3DDevice8* device_;
  FrameCopy* frameCopy_;
  bool windowed_;
  RECT presentRect_ = {};
  IDirect3DSurface8* frameSurface_ = nullptr;
};

// The picture's place in a window of the given size: the largest whole scale that fits,
// centred; a window smaller than the picture gets it shrunk to fit, keeping its shape.
RECT PictureRect(LONG windowWidth, LONG windowHeight, UINT width, UINT height) {
  const LONG w = static_cast<LONG>(width), h = static_cast<LONG>(height);
  const LONG scale = std::min(windowWidth / w, windowHeight / h);
  LONG pictureWidth = w * scale, pictureHeight = h * scale;
  if (scale < 1) {
    if (windowWidth * h <= windowHeight * w) {
      pictureWidth = windowWidth;
      pictureHeight = windowWidth * h / w;
    } else {
      pictureWidth = windowHeight * w / h;
      pictureHeight = windowHeight;
    }
  }
  RECT rect;
  rect.left = (windowWidth - pictureWidth) / 2;
  rect.top = (windowHeight - pictureHeight) / 2;
  rect.right = rect.left + pictureWidth;
  rect.bottom = rect.top + pictureHeight;
  return rect;
}

class D3D8System final : public dx::RenderSystem {
 public:
  D3D8System(IDirect3D8* direct3D, FrameCopy* frameCopy) : direct3D_(direct3D), frameCopy_(frameCopy) {}

  dx::HResult CreateDevice(uint32_t adapter, uint32_t deviceType, core::WindowHandle focusWindow,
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
    const auto type = static_cast<D3DDEVTYPE>(deviceType);
    const auto focus = static_cast<HWND>(focusWindow);
    IDirect3DDevice8* created = nullptr;
    RECT pictureRect = {};
    const RECT* presentRect = nullptr;
    HRESULT result = Create(adapter, type, focus, behaviourFlags, &real, &created);
    if (FAILED(result) && !real.Windowed) {
      result = CreateWindowed(adapter, type, focus, behaviourFlags, real, &created, &pictureRect);
      presentRect = &pictureRect;
    }
    *device = (SUCCEEDED(result) && created) ? new D3D8Device(created, frameCopy_, presentRect) : nullptr;
    return result;
  }
  uint32_t Release() override {
    const ULONG left = direct3D_->Release();
    delete this;
    return left;
  }

 private:
  ~D3D8System() override = default;

  // The show asks for software vertex processing. A runtime may then keep every vertex buffer
  // in system memory, and one with a command-stream thread (Wine's, by default) makes each
  // DrawPrimitiveUP wait there until every call queued before it has run: hundreds of waits a
  // frame. The show draws only fixed-function quads, on screen or under one orthographic
  // projection, which hardware vertex processing transforms alike; so a hardware-processing
  // device is tried first, and the flags as asked come second (a device without hardware
  // transform refuses the first).
  HRESULT Create(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS* real,
                 IDirect3DDevice8** created) {
    if (flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
      const DWORD hardware =
          (flags & ~D3DCREATE_SOFTWARE_VERTEXPROCESSING) | D3DCREATE_HARDWARE_VERTEXPROCESSING;
      if (SUCCEEDED(direct3D_->CreateDevice(adapter, type, focus, hardware, real, created)) && *created)
        return D3D_OK;
    }
    *created = nullptr;
    return direct3D_->CreateDevice(adapter, type, focus, flags, real, created);
  }

  // When the display mode cannot be set (a desktop of another size, a system that refuses
  // full screen), the device window is shown over the whole desktop and a windowed device
  // presents the picture at the largest whole scale, centred on the window's black.
  HRESULT CreateWindowed(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS real,
                         IDirect3DDevice8** created, RECT* pictureRect) {
    HWND window = real.hDeviceWindow ? real.hDeviceWindow : focus;
    if (!window) return D3DERR_INVALIDCALL;
    // The failed full-screen attempt may have resized the window: it covers the desktop again.
    const int desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    const int desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(window, HWND_TOP, 0, 0, desktopWidth, desktopHeight, SWP_SHOWWINDOW);
    UpdateWindow(window);
    SetForegroundWindow(window);
    SetFocus(window);
    *pictureRect = PictureRect(desktopWidth, desktopHeight, real.BackBufferWidth, real.BackBufferHeight);

    real.Windowed = TRUE;
    real.hDeviceWindow = window;
    // Only a copying swap may present into part of the window.
    real.SwapEffect = D3DSWAPEFFECT_COPY;
    real.FullScreen_RefreshRateInHz = 0;
    real.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    // The format the show asks for first; then the desktop's, which a windowed device may need.
    HRESULT result = Create(adapter, type, focus, flags, &real, created);
    D3DDISPLAYMODE mode = {};
    if (FAILED(result) && SUCCEEDED(direct3D_->GetAdapterDisplayMode(adapter, &mode)) &&
        mode.Format != real.BackBufferFormat) {
      real.BackBufferFormat = mode.Format;
      result = Create(adapter, type, focus, flags, &real, created);
    }
    return result;
  }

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
