// d3d8_render_system.h -- the render-device seam on Windows: thin adapters over the real
// IDirect3D8, IDirect3DDevice8 and IDirect3DTexture8, passing every argument through.
#pragma once

#include <cstdint>

#include "platform/render_device.h"
#include "platform/soft/soft_device.h"

namespace win32 {

// Direct3DCreate8: the Direct3D 8 object behind the render-system seam, or null when the
// system has none for this SDK version.
dx::RenderSystem* Direct3DCreate8(uint32_t sdkVersion);

// The same, for tools: at each Present the device copies the finished back buffer into system
// memory (calls of its own, beside the show's) and hands it to `frameCopy` as 640x480
// A8R8G8B8 pixels. A frame that cannot be read back is not handed on.
dx::RenderSystem* Direct3DCreate8WithFrameCopy(uint32_t sdkVersion, soft::FramePresenter* frameCopy);

}  // namespace win32
