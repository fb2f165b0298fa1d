// intro_app.h -- the application object of one show: owns every layer of the show and what they
// draw with, builds them in InitScene, draws each frame in Render, and in Cleanup stops the music
// and releases the textures.
#pragma once

#include <cstdint>

#include "app/app_shell.h"
#include "app/show.h"
#include "core/sine_tables.h"
#include "gfx/draw_context.h"
#include "gfx/gif/gif_decoder.h"
#include "gfx/image_texture.h"
#include "menu/pages.h"
#include "menu/text_block.h"
#include "music/music_control.h"
#include "scene/colour_tables.h"
#include "scene/exit_fade.h"
#include "scene/logo_trail.h"
#include "scene/raster_bars.h"
#include "scene/scene_layout.h"
#include "scene/sine_scroller.h"
#include "scene/starfield.h"
#include "scene/text_ring.h"

namespace app {

// The black frames after start-up: the scene is first drawn in the frame after them.
constexpr int kWarmUpFrames = 16;

// Final: the shell's slots are its only virtual functions (no virtual destructor), so the show
// is deleted as what it is.
class IntroApp final : public AppShell {
 public:
  // The pictures are decoded by `decoder`, which must outlive the application; `content` says
  // which texts, pictures and song to use (its bytes too must outlive it).
  IntroApp(gfx::GifDecoder& decoder, const ShowContent& content);
  ~IntroApp();

  dx::HResult InitScene() override;
  dx::HResult Render() override;
  dx::HResult Cleanup() override;

  // The six picture textures, last loaded first; empty slots are skipped.
  void ReleasePictures();
  void SetProjection();
  // The body of every visible frame: the layers back to front, then the keyboard.
  dx::HResult ComposeScene();

  gfx::GifDecoder& gifDecoder;
  core::SineTables tables;
  scene::SceneLayout layout = scene::kSceneLayout;
  // The show's own copy of its text block: the menu normalises the option names in it.
  unsigned char textBytes[menu::kTextBlockSize];
  menu::TextBlock texts{textBytes};
  ShowContent content;
  gfx::ImageTexture logoTexture;
  gfx::ImageTexture ballTexture;
  gfx::ImageTexture font8Texture;
  gfx::ImageTexture font12Texture;
  gfx::ImageTexture font16Texture;
  gfx::ImageTexture signatureTexture;
  scene::ColourTables colours;
  scene::Starfield starfield;
  scene::TextRing textRing;
  scene::RasterBars rasterBars;
  menu::Pages pages;
  scene::LogoTrail logoTrail;
  scene::SineScroller scroller;
  scene::ExitFade exitFade;
  // Counts the black frames after start-up, up to kWarmUpFrames.
  int32_t warmUpFrames = 0;
  music::Music music;
};

}  // namespace app
