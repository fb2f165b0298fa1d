// device_handle.h -- the published render device through which every drawing layer issues
// its calls. The shell sets it as soon as the device exists and clears it at teardown.
#pragma once

#include "platform/render_device.h"

extern dx::RenderDevice* deviceHandle;
