// module_check.h -- whether untrusted bytes are a module the player can load and play safely:
// the limits the fixed stores impose, checked before the bytes reach Load.
#pragma once

#include <cstddef>
#include <cstdint>

namespace music {

struct ModuleVerdict {
  bool accepted;
  char reason[160];  // one line, empty when accepted
};

ModuleVerdict CheckModule(const uint8_t* module, size_t size);

}  // namespace music
