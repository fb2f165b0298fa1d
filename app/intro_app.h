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

// The black frames after start-up: the scene is first drawn in the frame after them.
constexpr int kWarmUpFrames = 16;

class IntroApp : public AppShell {
 public:
  // The pictures are decoded by `decoder`, which must outlive the application; `content` says
  // which texts, pictures and song to use (its bytes too must outlive it).
  IntroApp(GifDecoder& decoder, const ShowContent& content);
  ~IntroApp();

  dx::HResult InitScene() override;
  dx::HResult Render() override;
  dx::HResult Cleanup() override;

  // The six picture textures, last loaded first; empty slots are skipped.
  void ReleasePictures();
  void SetProjection();
  // The body of every visible frame: the layers back to front, then the keyboard.
  dx::HResult ComposeScene();

  GifDecoder& gifDecoder;
  SineTables tables;
  SceneLayout layout = kSceneLayout;
  // The show's own copy of its text block: the menu normalises the option names in it.
  unsigned char textBytes[kTextBlockSize];
  TextBlock texts{textBytes};
  ShowContent content;
  ImageTexture logoTexture;
  ImageTexture ballTexture;
  ImageTexture font8Texture;
  ImageTexture font12Texture;
  ImageTexture font16Texture;
  ImageTexture signatureTexture;
  ColourTables colours;
  Starfield starfield;
  TextRing textRing;
  RasterBars rasterBars;
  Pages pages;
  LogoTrail logoTrail;
  SineScroller scroller;
  ExitFade exitFade;
  // Counts the black frames after start-up, up to kWarmUpFrames.
  int32_t warmUpFrames = 0;
  Music music;
};
