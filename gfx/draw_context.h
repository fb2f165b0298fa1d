// draw_context.h -- what every drawing layer draws with: the render device the shell made and
// the application's sine tables, handed down explicitly on every draw.
#pragma once

#include "core/sine_tables.h"
#include "platform/render_device.h"

namespace gfx {

struct DrawContext {
  dx::RenderDevice& device;
  const core::SineTables& tables;
};

}  // namespace gfx
