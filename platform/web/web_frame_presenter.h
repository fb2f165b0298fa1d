// web_frame_presenter.h -- keeps the software device's latest frame as canvas pixels (R, G, B, A
// bytes) for the page to put into its 640x480 canvas after each display frame.
#pragma once

#include <cstdint>

#include "platform/soft/soft_device.h"

namespace web {

class WebFramePresenter final : public soft::FramePresenter {
 public:
  void PresentFrame(const uint32_t* pixels, int width, int height, int pitchBytes) override;

  // 640 x 480 pixels, four bytes each, rows top to bottom, alpha always opaque.
  const uint8_t* CanvasPixels() const;
};

}  // namespace web
