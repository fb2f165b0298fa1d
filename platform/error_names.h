// error_names.h -- the names of the failure codes the render and sound calls return, for
// messages a person reads.
#pragma once

#include "platform/dx_types.h"

namespace dx {

// "D3DERR_NOTAVAILABLE" and so on; null for a code without a name here.
const char* ErrorName(HResult result);

}  // namespace dx
