// render_presets.h -- the three render-state presets the layers switch between: the state
// every frame starts from, the blend mode, and point or bilinear sampling.
#pragma once

#include "platform/render_device.h"

namespace gfx {

enum BlendMode : int { BlendOpaque = 0, BlendAlpha = 1, BlendAdditive = 2 };

enum class TextureFilter { Point, Linear };

// Textured quads modulated by the vertex colour, clamped addressing, no lighting, depth or
// fog, counter-clockwise triangles culled, ordinary alpha blending. Leaves the filters alone.
void ApplyBaseRenderStates(dx::RenderDevice& device);

// Sets alpha blending on or off and its two factors; a value outside the enum changes nothing.
void SetBlendMode(dx::RenderDevice& device, BlendMode mode);

// Bilinear (linear) or nearest-texel (point) sampling on stage 0, magnification then
// minification.
void SetTextureFiltering(dx::RenderDevice& device, TextureFilter filter);

}  // namespace gfx
