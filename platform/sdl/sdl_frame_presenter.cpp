// sdl_frame_presenter.cpp -- the cheapest SDL path that shows our frames: a hardware renderer
// where the GPU really draws (it scales for free and waits for the vertical blank), otherwise our
// own enlargement straight into the window's framebuffer (a software OpenGL would only burn a core
// copying pixels through a rasteriser, and SDL's software renderer would copy the frame into a
// texture and stretch it with a generic blitter).
#include "platform/sdl/sdl_frame_presenter.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/soft/pixel_scale.h"

namespace sdl {

namespace {

constexpr int kWidth = soft::kBackBufferWidth;
constexpr int kHeight = soft::kBackBufferHeight;

// Without a GPU device node no renderer can draw on a GPU; asking would only load a CPU
// rasteriser (and the compiler behind it) to find that out.
bool MayHaveGpu() { return access("/dev/dri", F_OK) == 0 || access("/dev/nvidia0", F_OK) == 0; }

// True when an OpenGL renderer runs on a CPU rasteriser rather than a GPU.
bool RasterisesOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if (std::strcmp(info.name, "software") == 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetStringFunction = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetStringFunction>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return true;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (!name) return true;
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(name, cpu)) return true;
  }
  return false;
}

// The GPU's renderer where there is a GPU, else null (the window surface is drawn into instead);
// *vsync tells whether the renderer was asked to wait for the vertical blank. A renderer the user
// picked through SDL's own hint (SDL_RENDER_DRIVER) is used as it comes.
SDL_Renderer* CreateRenderer(SDL_Window* window, bool* vsync) {
  // The window surface (and SDL's software renderer) is a framebuffer that SDL would otherwise
  // back with OpenGL, rasterised on the CPU where there is no GPU: a plain shared-memory image is
  // several times cheaper. Only SDL_FRAMEBUFFER_ACCELERATION in the environment overrides this.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  const char* requested = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (!requested || !*requested) {
    SDL_Renderer* gpu =
        MayHaveGpu() ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
                     : nullptr;
    if (gpu && !RasterisesOnCpu(gpu)) {
      *vsync = true;
      return gpu;
    }
    if (gpu) SDL_DestroyRenderer(gpu);
    *vsync = false;
    return nullptr;  // the window surface serves
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  SDL_RendererInfo info;
  *vsync = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
  return renderer;
}

// The picture's place in the output: the largest whole scale that fits, centred. An output
// smaller than the picture gets it shrunk to fit, keeping its shape.
SDL_Rect PictureRect(int outputWidth, int outputHeight) {
  const int scale = std::min(outputWidth / kWidth, outputHeight / kHeight);
  SDL_Rect rect;
  if (scale >= 1) {
    rect.w = kWidth * scale;
    rect.h = kHeight * scale;
  } else if (outputWidth * kHeight <= outputHeight * kWidth) {
    rect.w = outputWidth;
    rect.h = outputWidth * kHeight / kWidth;
  } else {
    rect.w = outputHeight * kWidth / kHeight;
    rect.h = outputHeight;
  }
  rect.x = (outputWidth - rect.w) / 2;
  rect.y = (outputHeight - rect.h) / 2;
  return rect;
}

}  // namespace

SdlFramePresenter::~SdlFramePresenter() { Close(); }

bool SdlFramePresenter::Open(SDL_Window* window) {
  Close();
  bool vsync = false;
  renderer_ = CreateRenderer(window, &vsync);
  if (!renderer_ && !SDL_GetWindowSurface(window) && !OpenRenderer(window, &vsync)) return false;
  if (renderer_ && !texture_ && !OpenRenderer(window, &vsync)) return false;
  window_ = window;
  shown_ = false;
  bordered_ = nullptr;
  pacer_.Start(vsync);
  return true;
}

// The renderer path: our frame as a streaming texture that the renderer scales. Makes SDL's
// software renderer when no renderer exists yet.
bool SdlFramePresenter::OpenRenderer(SDL_Window* window, bool* vsync) {
  if (!renderer_) {
    renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    *vsync = false;
    if (!renderer_) return false;
  }
  // The back buffer's bytes read as XRGB, the window framebuffer's own format: the software
  // renderer then scales with a plain copy instead of converting every pixel.
  texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (!texture_) {
    Close();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  return true;
}

void SdlFramePresenter::Close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void SdlFramePresenter::PresentFrame(const uint32_t* pixels, int width, int height, int pitchBytes) {
  if (!window_ || width != kWidth || height != kHeight) return;
  if (!shown_) {
    SDL_ShowWindow(window_);
    shown_ = true;
  }
  if (!renderer_ && !PresentToSurface(pixels, pitchBytes)) {
    // A surface we cannot write: from now on SDL's software renderer presents.
    bool vsync = false;
    if (!OpenRenderer(window_, &vsync)) {
      window_ = nullptr;
      return;
    }
  }
  if (renderer_) PresentWithRenderer(pixels, pitchBytes);
}

bool SdlFramePresenter::PresentToSurface(const uint32_t* pixels, int pitchBytes) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface || surface->format->BytesPerPixel != 4 ||
      (surface->format->format != SDL_PIXELFORMAT_RGB888 &&
       surface->format->format != SDL_PIXELFORMAT_ARGB8888)) {
    return false;
  }
  const SDL_Rect picture = PictureRect(surface->w, surface->h);
  const int scale = std::min(surface->w / kWidth, surface->h / kHeight);
  // Nothing draws over the borders: they are filled once for each surface (a resize makes a new one).
  if (surface != bordered_ || surface->w != borderedWidth_ || surface->h != borderedHeight_) {
    const SDL_Rect borders[4] = {
        {0, 0, surface->w, picture.y},
        {0, picture.y + picture.h, surface->w, surface->h - picture.y - picture.h},
        {0, picture.y, picture.x, picture.h},
        {picture.x + picture.w, picture.y, surface->w - picture.x - picture.w, picture.h},
    };
    if (SDL_FillRects(surface, borders, 4, SDL_MapRGB(surface->format, 0, 0, 0)) == 0) {
      bordered_ = surface;
      borderedWidth_ = surface->w;
      borderedHeight_ = surface->h;
    }
  }
  if (scale >= 1) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const int pitch = surface->pitch / 4;
    uint32_t* target =
        static_cast<uint32_t*>(surface->pixels) + static_cast<ptrdiff_t>(picture.y) * pitch + picture.x;
    soft::EnlargeWhole(pixels, kWidth, kHeight, pitchBytes / 4, target, pitch, scale);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  } else {
    // A window smaller than the picture: shrunk by SDL, rare enough not to matter.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), kWidth, kHeight,
                                                            32, pitchBytes, surface->format->format);
    if (!frame) return false;
    SDL_Rect target = picture;
    SDL_BlitScaled(frame, nullptr, surface, &target);
    SDL_FreeSurface(frame);
  }
  pacer_.WaitForSlot();
  SDL_UpdateWindowSurface(window_);
  pacer_.FramePresented();
  return true;
}

void SdlFramePresenter::PresentWithRenderer(const uint32_t* pixels, int pitchBytes) {
  SDL_UpdateTexture(texture_, nullptr, pixels, pitchBytes);
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  const SDL_Rect picture = PictureRect(outputWidth, outputHeight);
  // Only the borders need black: the picture covers the rest.
  const SDL_Rect borders[4] = {
      {0, 0, outputWidth, picture.y},
      {0, picture.y + picture.h, outputWidth, outputHeight - picture.y - picture.h},
      {0, picture.y, picture.x, picture.h},
      {picture.x + picture.w, picture.y, outputWidth - picture.x - picture.w, picture.h},
  };
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderFillRects(renderer_, borders, 4);
  SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
  pacer_.WaitForSlot();
  SDL_RenderPresent(renderer_);
  if (pacer_.FramePresented()) SDL_RenderSetVSync(renderer_, 0);
}

}  // namespace sdl
