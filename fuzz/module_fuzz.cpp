// module_fuzz.cpp -- any bytes as a module, loaded without the check, then a few hundred ticks
// mixed and converted: the player and the mixer stay inside their stores whatever they are fed.
#include <cstddef>
#include <cstdint>

#include "music/fc14_player.h"
#include "music/mixer.h"
#include "testing/fc14_fixture.h"

namespace {

constexpr int kTicks = 300;
int16_t output[kTickSamples];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fc14test::StartPlayer(data, size);
  MixerSetOutput(output);
  for (int tick = 0; tick < kTicks; ++tick) {
    MixTick();
    ConvertTick();
  }
  return 0;
}
