// trace_device.h -- a render-device decorator that writes the device trace: one line per
// operation, in call order, in the exact text format other tools compare byte for byte.
// It wraps any render system, so the same trace can be taken of every backend.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "platform/render_device.h"

namespace tools {

// Wraps `inner` (taking over its reference). Lines go to `out` (not closed). `currentFrame`
// names the Render call in progress: whenever it changes, the next operation is preceded
// by "frame P".
dx::RenderSystem* CreateTracingRenderSystem(dx::RenderSystem* inner, std::FILE* out,
                                            std::function<int64_t()> currentFrame);

// The device a tracing device forwards to (itself when it is not a tracing device).
dx::RenderDevice* UnwrapTracingDevice(dx::RenderDevice* device);

}  // namespace tools
