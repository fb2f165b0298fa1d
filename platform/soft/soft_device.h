// soft_device.h -- the software render device: a 640x480 A8R8G8B8 back buffer drawn by
// the rules a Direct3D 8/9 fixed-function device follows for the operations we use.
#pragma once

#include <cstdint>

#include "platform/render_device.h"

namespace soft {

constexpr int kBackBufferWidth = 640;
constexpr int kBackBufferHeight = 480;

// Where finished frames go: a window (SDL), PNG files or nowhere (headless).
class FramePresenter {
 public:
  // Called by Present with the finished back buffer (A8R8G8B8, pitch in bytes). Paces the
  // caller where there is a display to pace it.
  virtual void PresentFrame(const uint32_t* pixels, int width, int height, int pitchBytes) = 0;

 protected:
  virtual ~FramePresenter() = default;
};

// A render system whose CreateDevice makes software devices that present to `presenter`
// (which may be null: frames are then only kept in memory). Release deletes it.
dx::RenderSystem* CreateSoftwareRenderSystem(FramePresenter* presenter);

// The back buffer of a software device (for tests and tools that read the picture back).
// Null when `device` is not a software device.
const uint32_t* SoftwareBackBuffer(dx::RenderDevice* device);

}  // namespace soft
