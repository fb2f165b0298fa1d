// intro_app.cpp -- the application object's lifecycle: scene start, frames, clean-up.
#include "app/intro_app.h"

#include <cstdio>
#include <cstring>

#include "core/projection.h"
#include "core/screen.h"
#include "data/embedded_assets.h"
#include "gfx/show_pictures.h"

namespace app {

namespace {

// The slots in the order of the embedded-picture table.
gfx::ImageTexture IntroApp::*const kPictureSlots[gfx::kEmbeddedPictureCount] = {
    &IntroApp::logoTexture,   &IntroApp::ballTexture,   &IntroApp::font8Texture,
    &IntroApp::font12Texture, &IntroApp::font16Texture, &IntroApp::signatureTexture,
};

}  // namespace

IntroApp::IntroApp(gfx::GifDecoder& decoder, const ShowContent& showContent)
    : gifDecoder(decoder), content(showContent) {
  std::memcpy(textBytes, content.textBlock ? content.textBlock : menu::ProgramTextBlock(),
              menu::kTextBlockSize);
  if (content.ringText.size == scene::kRingTextSize - 1) {
    textRing.SetText(reinterpret_cast<const char*>(content.ringText.data));
  }
}

IntroApp::~IntroApp() { ReleasePictures(); }

void IntroApp::ReleasePictures() {
  signatureTexture.ReleaseTexture();
  font16Texture.ReleaseTexture();
  font12Texture.ReleaseTexture();
  font8Texture.ReleaseTexture();
  ballTexture.ReleaseTexture();
  logoTexture.ReleaseTexture();
}

void IntroApp::SetProjection() {
  const core::Matrix projection =
      core::OrthoOffCenterMatrix(0.0f, static_cast<float>(core::kScreenWidth),
                                 static_cast<float>(core::kScreenHeight), 0.0f, 0.0f, 1.0f);
  device->SetTransform(dx::D3DTS_PROJECTION, &projection);
}

dx::HResult IntroApp::InitScene() {
  // The scroller cells and the sine tables are ready from construction.
  pages.optionMenu.Init(texts);
  for (int i = 0; i < gfx::kEmbeddedPictureCount; ++i) {
    const gfx::EmbeddedPicture& picture = gfx::kEmbeddedPictures[i];
    const core::ByteView given = content.pictures[i];
    const core::ByteView bytes = given.empty() ? core::ByteView{picture.data, *picture.size} : given;
    const gfx::PictureError error =
        (this->*kPictureSlots[i]).LoadFromGif(device, gifDecoder, bytes.data, bytes.size, picture.alphaMode);
    if (error != gfx::PictureError::None) {
      char text[128];
      std::snprintf(text, sizeof text, "%s: %s", picture.name, gfx::PictureErrorText(error));
      ReportError(text);
      return dx::E_FAIL;
    }
  }
  scene::BuildRainbowPalette(colours.RainbowPalette);
  scene::BuildCopperGradient(colours.CopperGradient);
  rasterBars.CreateCopperTexture(*device, colours.CopperGradient);
  starfield.Seed(core::kScreenWidth, core::kScreenHeight, tables);
  // The sound calls are not examined: without a sound device the show runs silent.
  music.Init(platform.sound, windowHandle, music::kMasterVolume);
  const core::ByteView song = content.song.empty()
                                  ? core::ByteView{data::kAsset_song_fc14, data::kAsset_song_fc14_size}
                                  : content.song;
  music.Load(song.data, song.size);
  music.Start();
  return 0;
}

dx::HResult IntroApp::Render() {
  SetProjection();
  device->Clear(0, nullptr, dx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  if (device->BeginScene() >= 0) {
    if (warmUpFrames < kWarmUpFrames) {
      ++warmUpFrames;
    } else {
      ComposeScene();
    }
    device->EndScene();
  }
  device->SetTexture(0, nullptr);
  device->Present(nullptr, nullptr, nullptr, nullptr);
  return 0;
}

dx::HResult IntroApp::Cleanup() {
  music.Stop();
  // Every texture holds its device: all of them go before the shell releases the device, or
  // the device (and the Direct3D object behind it) outlives the program's end.
  if (rasterBars.CopperTexture) {
    rasterBars.CopperTexture->Release();
    rasterBars.CopperTexture = nullptr;
  }
  ReleasePictures();
  return 0;
}

}  // namespace app
