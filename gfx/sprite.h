// sprite.h -- the one textured-quad drawing operation: a picture rectangle placed by a
// pivot, scaled, turned by a 4096-step angle and tinted; and the two vertex records.
#pragma once

#include <cstdint>

#include "core/sine_tables.h"
#include "gfx/draw_context.h"
#include "gfx/image_texture.h"

namespace gfx {

// One quad of DrawSprite, by name. (x, y) is the pivot on screen, (pivotX, pivotY) the pivot
// measured from the quad's unrotated top-left corner; the source rectangle is in texels of the
// picture; angle turns clockwise on screen in 1/4096 of a turn; rgb tints (0x00RRGGBB).
struct SpriteQuad {
  float x = 0.0f;
  float y = 0.0f;
  int width = 0;
  int height = 0;
  int pivotX = 0;
  int pivotY = 0;
  int srcX = 0;
  int srcY = 0;
  int srcWidth = 0;
  int srcHeight = 0;
  int angle = 0;
  int alpha = 255;
  uint32_t rgb = 0xFFFFFF;
};

// The arithmetic of DrawSprite without the device: corners in strip order top-left,
// top-right, bottom-left, bottom-right. Reads only target.width and target.height.
void BuildSpriteVertices(const core::SineTables& tables, const ImageTexture& target, const SpriteQuad& quad,
                         core::SpriteVertex out[4]);

// Draws one quad with the picture bound on stage 0 by the caller; needs an open scene.
void DrawSprite(const DrawContext& context, const ImageTexture& target, const SpriteQuad& quad);

}  // namespace gfx
