// intro_app.h -- the one application object: owns every resource of the show, builds
// them in InitScene, draws each frame in Render and stops the music in Cleanup.
#pragma once

#include <cstdint>

#include "app/app_shell.h"
#include "gfx/image_texture.h"
#include "scene/scene_layout.h"
#include "scene/starfield.h"

struct ScrollerCell {
  int32_t x;   // screen x of the glyph's centre
  char glyph;  // the character shown in this cell
};

constexpr int kScrollerCellCount = 28;

class IntroApp : public AppShell {
 public:
  IntroApp();
  ~IntroApp();

  dx::HResult InitScene() override;
  dx::HResult Render() override;
  dx::HResult Cleanup() override;

  void SetProjection();
  // The body of every visible frame: the layers back to front, then the keyboard.
  dx::HResult ComposeScene();

  ScrollerCell scrollerCells[kScrollerCellCount];
  int32_t scrollerHead;
  SceneLayout& layout;
  ImageTexture logoTexture;
  ImageTexture ballTexture;
  ImageTexture font8Texture;
  ImageTexture font12Texture;
  ImageTexture font16Texture;
  ImageTexture signatureTexture;
  Starfield starfield;
  dx::RenderTexture* CopperTexture;
  uint32_t RainbowPalette[256];
  uint32_t CopperGradient[256];
};

extern IntroApp introApp;
// Counts the black frames after start-up; the scene is first drawn in the 17th frame.
extern int32_t warmUpFrames;
