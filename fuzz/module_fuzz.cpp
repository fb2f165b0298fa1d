// module_fuzz.cpp -- any bytes as a module, loaded without the check, then a few hundred ticks
// mixed and converted: the player and the mixer stay inside their stores whatever they are fed.
#include <cstddef>
#include <cstdint>

#include "music/music_context.h"

namespace {

constexpr int kTicks = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MusicContext music;
  int16_t output[kTickSamples];
  music.StartPlayer(data, size);
  for (int tick = 0; tick < kTicks; ++tick) music.RenderTick(output);
  return 0;
}
