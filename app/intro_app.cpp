// intro_app.cpp -- the application object's lifecycle: scene start, frames, clean-up.
#include "app/intro_app.h"

#include "app/sine_tables.h"
#include "data/embedded_assets.h"
#include "gfx/device_handle.h"
#include "menu/option_menu.h"
#include "scene/colour_tables.h"
#include "scene/raster_bars.h"

int32_t warmUpFrames = 0;

namespace {

struct PictureLoad {
  ImageTexture IntroApp::*slot;
  const unsigned char* data;
  const std::size_t* size;
  int alphaMode;
};

// The six pictures in load order, with their alpha modes.
const PictureLoad kPictureLoads[] = {
    {&IntroApp::logoTexture, kAsset_logo_gif, &kAsset_logo_gif_size, AlphaSoftEdge5x5},
    {&IntroApp::ballTexture, kAsset_balls_gif, &kAsset_balls_gif_size, AlphaSoftEdge5x5},
    {&IntroApp::font8Texture, kAsset_font8_gif, &kAsset_font8_gif_size, AlphaSoftEdge3x3},
    {&IntroApp::font12Texture, kAsset_font12_gif, &kAsset_font12_gif_size, AlphaSoftEdge3x3},
    {&IntroApp::font16Texture, kAsset_font16_gif, &kAsset_font16_gif_size, AlphaColourKey},
    {&IntroApp::signatureTexture, kAsset_signature_gif, &kAsset_signature_gif_size, AlphaSoftEdge3x3},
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

dx::Matrix OrthoOffCenterMatrix(float l, float r, float b, float t, float zn, float zf) {
  dx::Matrix m = {};
  m.m[0][0] = 2.0f / (r - l);
  m.m[1][1] = 2.0f / (t - b);
  m.m[2][2] = 1.0f / (zf - zn);
  m.m[3][0] = (l + r) / (l - r);
  m.m[3][1] = (t + b) / (b - t);
  m.m[3][2] = zn / (zn - zf);
  m.m[3][3] = 1.0f;
  return m;
}

void IntroApp::SetProjection() {
  const dx::Matrix projection = OrthoOffCenterMatrix(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f);
  deviceHandle->SetTransform(dx::D3DTS_PROJECTION, &projection);
}

dx::HResult IntroApp::InitScene() {
  InitOptionMenu();
  scrollerHead = 0;
  for (int i = 0; i < kScrollerCellCount; ++i) scrollerCells[i] = ScrollerCell{24 * i, ' '};
  BuildSineTables();
  for (const PictureLoad& load : kPictureLoads) {
    if ((this->*load.slot).LoadFromGif(load.data, *load.size, load.alphaMode) != 0) {
      ReportError("Error creating texture");
      return dx::E_FAIL;
    }
  }
  BuildRainbowPalette(RainbowPalette);
  BuildCopperGradient(CopperGradient);
  CopperTexture = CreateCopperTexture(CopperGradient);
  starfield.Seed(640, 480, SineTable, CosineTable);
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

dx::HResult IntroApp::Cleanup() { return 0; }
