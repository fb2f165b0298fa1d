// sprite.h -- the one textured-quad drawing operation: a picture rectangle placed by a
// pivot, scaled, turned by a 4096-step angle and tinted; and the two vertex records.
#pragma once

#include <cstdint>

#include "gfx/image_texture.h"

// One corner of a textured quad, untransformed (format XYZ | DIFFUSE | TEX1, 0x142).
struct SpriteVertex {
  float x;
  float y;
  float z;
  uint32_t diffuse;  // ARGB
  float u;
  float v;
};
static_assert(sizeof(SpriteVertex) == 24, "the device reads 24-byte sprite vertices");

// One corner of an untextured quad in screen pixels (format XYZRHW | DIFFUSE, 0x44).
struct ScreenVertex {
  float x;
  float y;
  float z;
  float rhw;
  uint32_t diffuse;  // ARGB
};
static_assert(sizeof(ScreenVertex) == 20, "the device reads 20-byte screen vertices");

// The arithmetic of DrawSprite without the device: corners in strip order top-left,
// top-right, bottom-left, bottom-right. Reads only target.width and target.height.
void BuildSpriteVertices(const ImageTexture& target, float x, float y, int width, int height, int pivotX,
                         int pivotY, int srcX, int srcY, int srcWidth, int srcHeight, int angle, int alpha,
                         int rgb, SpriteVertex out[4]);

// Draws one quad with the picture bound on stage 0 by the caller; needs an open scene.
// (x, y) is the pivot on screen, (pivotX, pivotY) the pivot measured from the quad's
// unrotated top-left corner; angle turns clockwise on screen. Always returns 0.
int DrawSprite(const ImageTexture& target, float x, float y, int width, int height, int pivotX, int pivotY,
               int srcX, int srcY, int srcWidth, int srcHeight, int angle, int alpha, int rgb);
