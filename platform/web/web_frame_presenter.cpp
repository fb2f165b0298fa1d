// web_frame_presenter.cpp -- A8R8G8B8 back buffer to the canvas's byte order.
#include "platform/web/web_frame_presenter.h"

namespace web {
namespace {

// Outside the presenter object, whose virtual table puts it in initialised data: kept as
// zero-initialised storage, the canvas costs the module no bytes.
uint32_t canvas[soft::kBackBufferWidth * soft::kBackBufferHeight];

}  // namespace

void WebFramePresenter::PresentFrame(const uint32_t* pixels, int width, int height, int pitchBytes) {
  if (width != soft::kBackBufferWidth || height != soft::kBackBufferHeight) return;
  const int pitch = pitchBytes / 4;
  for (int y = 0; y < height; ++y) {
    const uint32_t* source = pixels + y * pitch;
    uint32_t* target = canvas + y * width;
    for (int x = 0; x < width; ++x) {
      // 0xAARRGGBB read as a word; the canvas wants the bytes R, G, B, A, which a
      // little-endian word holds as 0xAABBGGRR. The canvas always shows the frame opaque.
      const uint32_t p = source[x];
      target[x] = 0xFF000000u | ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
    }
  }
}

const uint8_t* WebFramePresenter::CanvasPixels() const { return reinterpret_cast<const uint8_t*>(canvas); }

}  // namespace web
