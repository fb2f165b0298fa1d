// sdl_frame_presenter.h -- shows the software device's back buffer in the SDL window: scaled by
// the largest whole factor, centred on black, nearest-neighbour, one frame per 60 Hz refresh.
#pragma once

#include <cstdint>

#include "platform/sdl/frame_pacer.h"
#include "platform/soft/soft_device.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace sdl {

class SdlFramePresenter final : public soft::FramePresenter {
 public:
  SdlFramePresenter() = default;
  ~SdlFramePresenter() override;
  SdlFramePresenter(const SdlFramePresenter&) = delete;
  SdlFramePresenter& operator=(const SdlFramePresenter&) = delete;

  // Sets up presentation into `window` (hidden until the first frame). False with the reason in
  // SDL_GetError() when no renderer or texture can be made.
  bool Open(SDL_Window* window);
  // Releases the renderer; the window stays with its owner.
  void Close();

  void PresentFrame(const uint32_t* pixels, int width, int height, int pitchBytes) override;

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool shown_ = false;
  FramePacer pacer_;
};

}  // namespace sdl
