// intro_app.cpp -- the application object's lifecycle: scene start, frames, clean-up.
#include "app/intro_app.h"

#include "core/projection.h"
#include "core/screen.h"
#include "core/sine_tables.h"
#include "data/embedded_assets.h"
#include "gfx/device_handle.h"
#include "gfx/show_pictures.h"
#include "menu/option_menu.h"
#include "music/fc14_player.h"
#include "music/music_control.h"
#include "scene/colour_tables.h"
#include "scene/raster_bars.h"

int32_t warmUpFrames = 0;

namespace {

// The slots in the order of the embedded-picture table.
ImageTexture IntroApp::*const kPictureSlots[kEmbeddedPictureCount] = {
    &IntroApp::logoTexture,   &IntroApp::ballTexture,   &IntroApp::font8Texture,
    &IntroApp::font12Texture, &IntroApp::font16Texture, &IntroApp::signatureTexture,
};

}  // namespace

IntroApp::IntroApp() : layout(sceneLayout) {}

IntroApp::~IntroApp() {
  signatureTexture.ReleaseTexture();
  font16Texture.ReleaseTexture();
  font12Texture.ReleaseTexture();
  font8Texture.ReleaseTexture();
  ballTexture.ReleaseTexture();
  logoTexture.ReleaseTexture();
}

void IntroApp::SetProjection() {
  const dx::Matrix projection = OrthoOffCenterMatrix(0.0f, static_cast<float>(kScreenWidth),
                                                     static_cast<float>(kScreenHeight), 0.0f, 0.0f, 1.0f);
  deviceHandle->SetTransform(dx::D3DTS_PROJECTION, &projection);
}

dx::HResult IntroApp::InitScene() {
  InitOptionMenu();
  scrollerHead = 0;
  for (int i = 0; i < kScrollerCellCount; ++i) scrollerCells[i] = ScrollerCell{24 * i, ' '};
  BuildSineTables();
  for (int i = 0; i < kEmbeddedPictureCount; ++i) {
    const EmbeddedPicture& picture = kEmbeddedPictures[i];
    if ((this->*kPictureSlots[i]).LoadFromGif(picture.data, *picture.size, picture.alphaMode) != 0) {
      ReportError("Error creating texture");
      return dx::E_FAIL;
    }
  }
  BuildRainbowPalette(RainbowPalette);
  BuildCopperGradient(CopperGradient);
  CopperTexture = CreateCopperTexture(CopperGradient);
  starfield.Seed(kScreenWidth, kScreenHeight, SineTable, CosineTable);
  // The sound calls are not examined: without a sound device the show runs silent.
  MusicInit(windowHandle, 128);
  MusicLoad(kAsset_song_fc14, kAsset_song_fc14_size);
  MusicStart();
  return 0;
}

dx::HResult IntroApp::Render() {
  SetProjection();
  deviceHandle->Clear(0, nullptr, dx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  if (deviceHandle->BeginScene() >= 0) {
    if (warmUpFrames <= 15) {
      ++warmUpFrames;
    } else {
      ComposeScene();
    }
    deviceHandle->EndScene();
  }
  deviceHandle->SetTexture(0, nullptr);
  deviceHandle->Present(nullptr, nullptr, nullptr, nullptr);
  return 0;
}

dx::HResult IntroApp::Cleanup() {
  MusicStop();
  return 0;
}
