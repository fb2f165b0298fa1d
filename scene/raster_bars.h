// raster_bars.h -- the black bands framing the middle of the screen and the two copper
// lines just inside them, whose gradient scrolls left on the top line and right below.
#pragma once

#include <cstdint>

#include "platform/render_device.h"
#include "scene/colour_tables.h"
#include "scene/scene_layout.h"

namespace scene {

constexpr int kCopperTextureWidth = 256;
constexpr int kCopperTextureHeight = 4;

// Texel i of the first row = gradient[(i + offset) & 255]. A texture that cannot be locked
// keeps its old texels.
void FillCopperTexture(dx::RenderTexture* texture, const uint32_t gradient[kColourTableSize], int offset);

// An untextured, unblended rectangle over pixels x..x+width-1, y..y+height-1, shaded from
// topColour to bottomColour. Leaves texturing disabled and blending off.
void DrawGradientRect(dx::RenderDevice& device, int y, int height, int x, int width, uint32_t topColour,
                      uint32_t bottomColour);

// The texture's first row stretched over pixel row y, 640 pixels wide; right to left when
// mirrored. Sets no state besides the texture and the vertex format.
void DrawCopperLine(dx::RenderDevice& device, int y, dx::RenderTexture* texture, bool mirrored);

class RasterBars {
 public:
  // Creates the 256 x 4 copper texture and fills its first row at offset 0. When the device
  // cannot make it the copper lines are left out. The texture lives as long as the process.
  void CreateCopperTexture(dx::RenderDevice& device, const uint32_t gradient[kColourTableSize]);

  // The per-frame layer: both bands, both copper lines, then the offset advances.
  void Draw(dx::RenderDevice& device, const SceneLayout& layout, const uint32_t gradient[kColourTableSize]);

  dx::RenderTexture* CopperTexture = nullptr;
  int copperOffset = 0;  // the rotation of the gradient in the texture, 0..255; +3 a frame
};

}  // namespace scene
