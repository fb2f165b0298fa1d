// render_presets.cpp -- the render-state presets, issued through the device handed in.
#include "gfx/render_presets.h"

#include <cstdint>

namespace gfx {

namespace {

// Passes blend, texture-stage and filter settings to the device it is given and keeps no state
// itself, so a setting holds until a later call changes it. ApplyBaseRenderStates finishes through
// SetBlendMode, which takes its three values from a constant table. Filtering has to be chosen by
// a separate call.
struct BlendStates {
  uint32_t enable;
  uint32_t sourceFactor;
  uint32_t destinationFactor;
};

// Indexed by BlendMode.
constexpr BlendStates kBlendStates[] = {
    {0, dx::D3DBLEND_ONE, dx::D3DBLEND_ZERO},
    {1, dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_INVSRCALPHA},
    {1, dx::D3DBLEND_SRCALPHA, dx::D3DBLEND_ONE},
};

}  // namespace

void ApplyBaseRenderStates(dx::RenderDevice& device) {
  device.SetTextureStageState(0, dx::D3DTSS_COLOROP, dx::D3DTOP_MODULATE);
  device.SetTextureStageState(0, dx::D3DTSS_COLORARG1, dx::D3DTA_TEXTURE);
  device.SetTextureStageState(0, dx::D3DTSS_COLORARG2, dx::D3DTA_DIFFUSE);
  // Texture and vertex alpha multiply, and the SRCALPHA blend factors use the product: 128 and 128
  // out of 255 give about 64.
  device.SetTextureStageState(0, dx::D3DTSS_ALPHAOP, dx::D3DTOP_MODULATE);
  device.SetTextureStageState(0, dx::D3DTSS_ALPHAARG1, dx::D3DTA_TEXTURE);
  device.SetTextureStageState(0, dx::D3DTSS_ALPHAARG2, dx::D3DTA_DIFFUSE);
  // Ends the stage chain here, so a texture left bound on stage 1 adds nothing.
  device.SetTextureStageState(1, dx::D3DTSS_COLOROP, dx::D3DTOP_DISABLE);
  device.SetTextureStageState(1, dx::D3DTSS_ALPHAOP, dx::D3DTOP_DISABLE);
  device.SetTextureStageState(0, dx::D3DTSS_ADDRESSU, dx::D3DTADDRESS_CLAMP);
  device.SetTextureStageState(0, dx::D3DTSS_ADDRESSV, dx::D3DTADDRESS_CLAMP);
  device.SetRenderState(dx::D3DRS_LIGHTING, 0);
  device.SetRenderState(dx::D3DRS_ZENABLE, 0);
  device.SetRenderState(dx::D3DRS_FOGENABLE, 0);
  device.SetRenderState(dx::D3DRS_FOGTABLEMODE, dx::D3DFOG_NONE);
  device.SetRenderState(dx::D3DRS_FILLMODE, dx::D3DFILL_SOLID);
  device.SetRenderState(dx::D3DRS_CULLMODE, dx::D3DCULL_CCW);
  SetBlendMode(device, BlendAlpha);
}

void SetBlendMode(dx::RenderDevice& device, BlendMode mode) {
  // An int enum can carry -1 or 3, which would index outside the table.
  if (mode < BlendOpaque || mode > BlendAdditive) return;
  // For a source of 200 at half alpha over 100, BlendAlpha gives 150 and BlendAdditive 200.
  const BlendStates& states = kBlendStates[mode];
  device.SetRenderState(dx::D3DRS_ALPHABLENDENABLE, states.enable);
  device.SetRenderState(dx::D3DRS_SRCBLEND, states.sourceFactor);
  device.SetRenderState(dx::D3DRS_DESTBLEND, states.destinationFactor);
}

void SetTextureFiltering(dx::RenderDevice& device, TextureFilter filter) {
  const uint32_t state = filter == TextureFilter::Linear ? dx::D3DTEXF_LINEAR : dx::D3DTEXF_POINT;
  device.SetTextureStageState(0, dx::D3DTSS_MAGFILTER, state);
  device.SetTextureStageState(0, dx::D3DTSS_MINFILTER, state);
}

}  // namespace gfx
