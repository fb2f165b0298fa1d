// render_device.h -- the render-device seam: exactly the drawing operations the show uses.
// Backends: the software device (platform/soft), the Direct3D 8 device (Windows) and the
// trace decorator (tools). The portable core draws only through these interfaces.
#pragma once

#include <cstdint>

#include "platform/dx_types.h"

namespace dx {

// A 2D A8R8G8B8 texture with one level, in the managed pool.
class RenderTexture {
 public:
  // Level 0, whole surface, flags 0. Gives the pixel pointer and the row pitch in bytes;
  // negative = failure. A new texture's texels are all zero; contents persist.
  virtual HResult LockRect(uint32_t level, LockedRect* locked, const void* rect, uint32_t flags) = 0;
  // Commits the pixels written since LockRect.
  virtual HResult UnlockRect(uint32_t level) = 0;
  // Drops the one reference the caller holds; the texture is gone afterwards.
  virtual uint32_t Release() = 0;

 protected:
  virtual ~RenderTexture() = default;
};

// The device: one 640x480 A8R8G8B8 back buffer.
class RenderDevice {
 public:
  // Fills the whole target (count 0, no rects) with colour when flags has D3DCLEAR_TARGET.
  virtual HResult Clear(uint32_t count, const void* rects, uint32_t flags, uint32_t colour, float z,
                        uint32_t stencil) = 0;
  // Negative BeginScene: the caller skips the scene.
  virtual HResult BeginScene() = 0;
  virtual HResult EndScene() = 0;
  // Shows the finished frame; paced by the display refresh where there is one.
  virtual HResult Present(const void* src, const void* dst, core::WindowHandle window, const void* dirty) = 0;
  // Only D3DTS_PROJECTION is used; world and view stay identity.
  virtual HResult SetTransform(uint32_t state, const core::Matrix* matrix) = 0;
  // 0 = success and *texture holds a new texture with all texels zero.
  virtual HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                uint32_t format, uint32_t pool, RenderTexture** texture) = 0;
  // Binds a texture (or none) to a stage; kept until set again.
  virtual HResult SetTexture(uint32_t stage, RenderTexture* texture) = 0;
  virtual HResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;
  virtual HResult SetRenderState(uint32_t state, uint32_t value) = 0;
  // The vertex format of the next draw: 0x142 (XYZ|DIFFUSE|TEX1) or 0x44 (XYZRHW|DIFFUSE).
  virtual HResult SetVertexShader(uint32_t fvf) = 0;
  // Triangle strips from caller memory; the data is only read during the call.
  virtual HResult DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                                  uint32_t stride) = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~RenderDevice() = default;
};

// The object Direct3DCreate8 returns.
class RenderSystem {
 public:
  // Negative = failure; otherwise *device is the new device.
  virtual HResult CreateDevice(uint32_t adapter, uint32_t deviceType, core::WindowHandle focusWindow,
                               uint32_t behaviourFlags, PresentParameters* parameters,
                               RenderDevice** device) = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~RenderSystem() = default;
};

}  // namespace dx
