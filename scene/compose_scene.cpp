// compose_scene.cpp -- the scene composition: the layers of the show back to front, the
// signature, then the keyboard. Every animated value advances inside its own layer.
#include "app/intro_app.h"
#include "gfx/device_handle.h"
#include "gfx/render_presets.h"
#include "gfx/sprite.h"
#include "menu/pages.h"
#include "menu/text_block.h"
#include "scene/exit_fade.h"
#include "scene/logo_trail.h"
#include "scene/raster_bars.h"
#include "scene/sine_scroller.h"
#include "scene/starfield.h"
#include "scene/text_ring.h"

namespace {

// The middle 32 x 8 pixels of the 40 x 8 signature at twice their size, centred at
// (592, signatureY): over the top edge of the bottom band, at the right.
void DrawSignature(const ImageTexture& signature, int signatureY) {
  SetTextureFiltering(true);
  deviceHandle->SetTexture(0, signature.texture);
  DrawSprite(signature, 592.0f, static_cast<float>(signatureY), 64, 16, 32, 8, 4, 0, 32, 8, 0, 255, 0xFFFFFF);
}

}  // namespace

dx::HResult IntroApp::ComposeScene() {
  DrawStarfield(starfield, ballTexture);
  DrawTextRing(font16Texture);
  DrawRasterBars(layout, CopperTexture, CopperGradient);
  DrawPages();
  DrawLogoTrail(logoTexture, layout);
  DrawSineScroller(scrollerCells, scrollerHead, font8Texture, RainbowPalette, layout.scrollerY,
                   ScrollerSource{ScrollerText(), ScrollerTextLimit()});
  // The signature relies on the BlendAlpha the scroller leaves.
  DrawSignature(signatureTexture, layout.signatureY);
  PollKeysOrExitFade();
  return 0;
}
