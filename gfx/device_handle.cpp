// device_handle.cpp -- storage for the published render device.
#include "gfx/device_handle.h"

dx::RenderDevice* deviceHandle = nullptr;
