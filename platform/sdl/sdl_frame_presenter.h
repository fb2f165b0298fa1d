// sdl_frame_presenter.h -- shows the software device's back buffer in the SDL window: scaled by
// the largest whole factor, centred on black, nearest-neighbour, one frame per 60 Hz refresh.
// With a GPU, SDL's renderer scales and presents; without one the enlargement is drawn straight
// into the window's own pixels.
#pragma once

#include <cstdint>

#include "platform/sdl/frame_pacer.h"
#include "platform/soft/soft_device.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace sdl {

class SdlFramePresenter final : public soft::FramePresenter {
 public:
  SdlFramePresenter() = default;
  ~SdlFramePresenter() override;
  SdlFramePresenter(const SdlFramePresenter&) = delete;
  SdlFramePresenter& operator=(const SdlFramePresenter&) = delete;

  // Sets up presentation into `window` (hidden until the first frame). False with the reason in
  // SDL_GetError() when neither a renderer nor the window's surface can be had.
  bool Open(SDL_Window* window);
  // Releases the renderer; the window stays with its owner.
  void Close();

  void PresentFrame(const uint32_t* pixels, int width, int height, int pitchBytes) override;

 private:
  // Without a GPU: the whole-factor enlargement written into the window surface. False when the
  // surface cannot take it (its format is not 32-bit XRGB); the caller then uses a renderer.
  bool PresentToSurface(const uint32_t* pixels, int pitchBytes);
  void PresentWithRenderer(const uint32_t* pixels, int pitchBytes);
  bool OpenRenderer(SDL_Window* window, bool* vsync);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool shown_ = false;
  FramePacer pacer_;
  // The window surface whose borders are black already.
  SDL_Surface* bordered_ = nullptr;
  int borderedWidth_ = 0;
  int borderedHeight_ = 0;
};

}  // namespace sdl
