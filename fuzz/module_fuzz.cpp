// module_fuzz.cpp -- any bytes as a module, loaded without the check, then played briefly at
// several places spread over its sequence: the player and the mixer stay inside their stores
// whatever they are fed. The replayer's ticks are cheap and the mixer's are not, so most ticks
// run the replayer alone and each place ends with one fully mixed and converted tick.
#include <cstddef>
#include <cstdint>

#include "music/music_context.h"

namespace {

constexpr uint32_t kPlaces = 8;
constexpr int kReplayerTicksPerPlace = 15;

// The song steps to entry `entry` on the next tick, every voice starting that entry's pattern.
void JumpTo(music::Fc14Player& player, uint32_t entry) {
  music::Fc14Song& song = player.song;
  song.songPosition = entry == 0 ? song.entryCount : entry - 1;
  song.tickCounter = 1;
  for (music::PlayerVoice& voice : player.voices) voice.patternPosition = music::kPatternEnd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static music::MusicContext music;
  int16_t output[music::kTickSamples];
  music.StartPlayer(data, size);
  music::Fc14Player& player = music.player();
  const uint32_t entries = player.song.entryCount;
  for (uint32_t place = 0; place < kPlaces; ++place) {
    if (place > 0 && entries > 1) JumpTo(player, place * entries / kPlaces);
    for (int tick = 0; tick < kReplayerTicksPerPlace; ++tick) player.Tick(music.mixer());
    music.RenderTick(output);
  }
  return 0;
}
