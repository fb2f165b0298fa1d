// d3d8_render_system.h -- the render-device seam on Windows: thin adapters over the real
// IDirect3D8, IDirect3DDevice8 and IDirect3DTexture8, passing every argument through.
#pragma once

#include <cstdint>

#include "platform/render_device.h"

namespace win32 {

// Where a tool's copies of the presented frames go.
class FrameCopy {
 public:
  // Asked at each Present before anything is read back: is this frame's picture wanted?
  virtual bool WantsFrame() = 0;
  // The picture: 640x480 32-bit pixels, blue, green and red in the low three bytes (the top
  // byte is undefined when the device has the desktop's X8R8G8B8), pitch in bytes.
  virtual void CopyFrame(const uint32_t* pixels, int width, int height, int pitchBytes) = 0;

 protected:
  ~FrameCopy() = default;
};

// Direct3DCreate8: the Direct3D 8 object behind the render-system seam, or null when the
// system has none for this SDK version.
dx::RenderSystem* Direct3DCreate8(uint32_t sdkVersion);

// The same, for tools: at each Present whose frame `frameCopy` wants, the device copies the
// finished back buffer into system memory (calls of its own, beside the show's) and hands it
// over. A frame that cannot be read back is not handed over.
dx::RenderSystem* Direct3DCreate8WithFrameCopy(uint32_t sdkVersion, FrameCopy* frameCopy);

}  // namespace win32
