// text_block_fuzz.cpp -- any bytes as the rewritable text block, then the menu, the credits and
// the scroller drawn for a few dozen frames with the cursor driven by the bytes after the block:
// whatever a patched block holds, every reader stays inside it. The draws go to a device that
// reads every vertex it is handed and rasterizes nothing: the readers of the block are what is
// searched here (the rasterizer has tests of its own), and a frame costs microseconds, not the
// milliseconds the software device takes under the sanitizers.
//
// Input: bytes 0..2615 the block (a shorter input keeps the rest of the stored block), bytes
// 2616..2617 the scroller's start position in its text (a long run reaches any of them), then
// one byte per frame: its low three bits the key of that frame, the next three how many times a
// cursor key acts (a held key repeats; frames cost time, key presses do not).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/projection.h"
#include "core/screen.h"
#include "core/sine_tables.h"
#include "gfx/draw_context.h"
#include "gfx/gif/gif_decoder.h"
#include "gfx/image_texture.h"
#include "gfx/show_pictures.h"
#include "menu/option_menu.h"
#include "menu/pages.h"
#include "menu/text_block.h"
#include "platform/soft/soft_device.h"
#include "scene/colour_tables.h"
#include "scene/scene_layout.h"
#include "scene/sine_scroller.h"

namespace {

constexpr int kMinFrames = 16;
constexpr int kMaxFrames = 48;
constexpr int kFont8Slot = 2;
constexpr int kFont12Slot = 3;

// Takes every call, reads every vertex of every draw, draws nothing.
class VertexReadingDevice final : public dx::RenderDevice {
 public:
  dx::HResult Clear(uint32_t, const void*, uint32_t, uint32_t, float, uint32_t) override { return dx::S_OK; }
  dx::HResult BeginScene() override { return dx::S_OK; }
  dx::HResult EndScene() override { return dx::S_OK; }
  dx::HResult Present(const void*, const void*, core::WindowHandle, const void*) override { return dx::S_OK; }
  dx::HResult SetTransform(uint32_t, const core::Matrix*) override { return dx::S_OK; }
  dx::HResult CreateTexture(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            dx::RenderTexture**) override {
    return dx::E_FAIL;
  }
  dx::HResult SetTexture(uint32_t, dx::RenderTexture*) override { return dx::S_OK; }
  dx::HResult SetTextureStageState(uint32_t, uint32_t, uint32_t) override { return dx::S_OK; }
  dx::HResult SetRenderState(uint32_t, uint32_t) override { return dx::S_OK; }
  dx::HResult SetVertexShader(uint32_t) override { return dx::S_OK; }
  dx::HResult DrawPrimitiveUP(uint32_t, uint32_t count, const void* vertices, uint32_t stride) override {
    // A copy is one checked read of the whole range (a byte loop would be traced compare by compare).
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    for (size_t left = static_cast<size_t>(count + 2) * stride; left > 0;) {
      const size_t chunk = std::min(left, sizeof copy_);
      std::memcpy(copy_, bytes, chunk);
      bytes += chunk;
      left -= chunk;
    }
    return dx::S_OK;
  }
  uint32_t Release() override { return 0; }

 private:
  uint8_t copy_[4096];
};

// What the pages and the scroller draw with, made once and kept for the whole run.
struct Stage {
  dx::RenderSystem* renderSystem = nullptr;
  dx::RenderDevice* device = nullptr;
  core::SineTables tables;
  gfx::GifDecoder decoder;
  gfx::ImageTexture font8;
  gfx::ImageTexture font12;
  scene::ColourTables colours;
  VertexReadingDevice drawing;
};

Stage* MakeStage() {
  Stage* stage = new Stage;
  stage->renderSystem = soft::CreateSoftwareRenderSystem(nullptr);
  dx::PresentParameters parameters = {};
  parameters.BackBufferWidth = soft::kBackBufferWidth;
  parameters.BackBufferHeight = soft::kBackBufferHeight;
  parameters.BackBufferFormat = dx::D3DFMT_A8R8G8B8;
  if (stage->renderSystem->CreateDevice(0, dx::D3DDEVTYPE_HAL, nullptr,
                                        dx::D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                        &stage->device) < 0) {
    return nullptr;
  }
  const core::Matrix projection =
      core::OrthoOffCenterMatrix(0.0f, static_cast<float>(core::kScreenWidth),
                                 static_cast<float>(core::kScreenHeight), 0.0f, 0.0f, 1.0f);
  stage->device->SetTransform(dx::D3DTS_PROJECTION, &projection);
  const gfx::EmbeddedPicture& font8 = gfx::kEmbeddedPictures[kFont8Slot];
  const gfx::EmbeddedPicture& font12 = gfx::kEmbeddedPictures[kFont12Slot];
  if (stage->font8.LoadFromGif(stage->device, stage->decoder, font8.data, *font8.size, font8.alphaMode) !=
          gfx::PictureError::None ||
      stage->font12.LoadFromGif(stage->device, stage->decoder, font12.data, *font12.size, font12.alphaMode) !=
          gfx::PictureError::None) {
    return nullptr;
  }
  scene::BuildRainbowPalette(stage->colours.RainbowPalette);
  return stage;
}

void ApplyKey(menu::OptionMenu& menu, int32_t& pageFade, uint8_t key) {
  const int times = 1 + ((key >> 3) & 7);
  switch (key & 7) {
    case 1:
      for (int i = 0; i < times; ++i) menu.MoveUp();
      break;
    case 2:
      for (int i = 0; i < times; ++i) menu.MoveDown();
      break;
    case 3:
      menu.SelectRow();
      break;
    case 4:
      if (menu.exitRequested == 0) menu.NextPage();
      break;
    case 5:
      // The kinds are a typed enum: only its three values can reach the menu.
      menu.HandleNavKey(static_cast<menu::NavKey>((key >> 3) % 3));
      break;
    case 6:
      pageFade = 0;  // where a cross-fade ends 64 frames on
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Stage* const stage = MakeStage();
  if (stage == nullptr) __builtin_trap();
  static unsigned char bytes[menu::kTextBlockSize];

  std::memcpy(bytes, menu::ProgramTextBlock(), menu::kTextBlockSize);
  std::memcpy(bytes, data, std::min<size_t>(size, menu::kTextBlockSize));
  const uint8_t* rest = size > menu::kTextBlockSize ? data + menu::kTextBlockSize : nullptr;
  size_t restSize = rest ? size - menu::kTextBlockSize : 0;

  // The scene start of the menu, and the scroller as it stands 23 frames after its start (the
  // cells 23 pixels left: the first takes its next character in the next frame).
  menu::TextBlock block(bytes);
  scene::SceneLayout layout = scene::kSceneLayout;
  menu::Pages pages;
  pages.optionMenu.Init(block);
  scene::SineScroller scroller;
  for (scene::ScrollerCell& cell : scroller.scrollerCells) cell.x -= 23;
  if (restSize >= 2) {
    scroller.scrollerTextPos = (rest[0] | rest[1] << 8) % menu::TextBlock::ScrollerTextLimit();
    rest += 2;
    restSize -= 2;
  }

  const gfx::DrawContext context{stage->drawing, stage->tables};
  const int frames = std::clamp(static_cast<int>(restSize), kMinFrames, kMaxFrames);
  for (int frame = 0; frame < frames; ++frame) {
    stage->drawing.BeginScene();
    pages.Draw(context, stage->font12, block, layout.pageFade);
    scroller.Draw(context, stage->font8, stage->colours.RainbowPalette, layout.scrollerY,
                  scene::ScrollerSource{block.ScrollerText(), menu::TextBlock::ScrollerTextLimit()});
    stage->drawing.EndScene();
    // Without key bytes: down through the whole list three rows a frame toggling on the way,
    // back up, on to the credits, past the cross-fade, and to the exit.
    static constexpr uint8_t kScript[kMinFrames] = {2 | 2 << 3, 3, 2 | 2 << 3, 3, 2 | 7 << 3, 2 | 7 << 3, 3,
                                                    2 | 7 << 3, 3, 2 | 7 << 3, 3, 1 | 3 << 3, 4,          6,
                                                    0,          4};
    const uint8_t key = static_cast<size_t>(frame) < restSize ? rest[frame] : kScript[frame];
    ApplyKey(pages.optionMenu, layout.pageFade, key);
  }
  return 0;
}
