// compose_scene.cpp -- the scene composition: the layers of the show back to front, the
// signature, then the keyboard. Every animated value advances inside its own layer.
#include "app/intro_app.h"
#include "gfx/render_presets.h"
#include "gfx/sprite.h"

namespace app {

namespace {

// The middle 32 x 8 pixels of the 40 x 8 signature at twice their size, centred at
// (592, signatureY): over the top edge of the bottom band, at the right.
void DrawSignature(const gfx::DrawContext& context, const gfx::ImageTexture& signature, int signatureY) {
  gfx::SetTextureFiltering(context.device, gfx::TextureFilter::Linear);
  context.device.SetTexture(0, signature.texture);
  gfx::SpriteQuad quad;
  quad.x = 592.0f;
  quad.y = static_cast<float>(signatureY);
  quad.width = 64;
  quad.height = 16;
  quad.pivotX = 32;
  quad.pivotY = 8;
  quad.srcX = 4;
  quad.srcWidth = 32;
  quad.srcHeight = 8;
  gfx::DrawSprite(context, signature, quad);
}

}  // namespace

dx::HResult IntroApp::ComposeScene() {
  const gfx::DrawContext context{*device, tables};
  starfield.Draw(context, ballTexture);
  textRing.Draw(context, font16Texture);
  rasterBars.Draw(*device, layout, colours.CopperGradient);
  pages.Draw(context, font12Texture, texts, layout.pageFade);
  logoTrail.Draw(context, logoTexture, layout);
  scroller.Draw(context, font8Texture, colours.RainbowPalette, layout.scrollerY,
                scene::ScrollerSource{texts.ScrollerText(), menu::TextBlock::ScrollerTextLimit()});
  // The signature relies on the alpha blending the scroller leaves.
  DrawSignature(context, signatureTexture, layout.signatureY);
  // The keys last; once the exit has been asked for, the fade step takes SPACE's place, so
  // the fade starts the frame after.
  if (pages.optionMenu.PollKeys(Window())) exitFade.Step(*device, Window());
  return 0;
}

}  // namespace app
