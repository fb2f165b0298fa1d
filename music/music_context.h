// music_context.h -- the music as one object: a player and the mixer it drives, taking a module
// and rendering any number of 44 100 Hz stereo frames into a caller's buffer. It knows nothing of
// threads or devices: the audio stream, introtool, the tests, the benchmark and the fuzz target
// all pull their sound from one of these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "music/fc14_player.h"
#include "music/mixer.h"

namespace music {

// The master volume the show plays at.
constexpr int32_t kMasterVolume = 128;

class MusicContext {
 public:
  MusicContext() {
    Clear();
    mixer_.Reset();
  }
  MusicContext(const MusicContext&) = delete;
  MusicContext& operator=(const MusicContext&) = delete;

  // The player cleared, the mixer reset with the player as its tick at this master volume, and
  // the player marked initialised (it still plays nothing until SetPlaying).
  void Init(int32_t masterVolume);
  // The module into the player's stores (see Fc14Player::Load).
  void Load(const uint8_t* module, size_t size);
  void SetPlaying(bool playing);
  // Init, Load and SetPlaying in one: the song plays from the next tick on.
  void StartPlayer(const uint8_t* module, size_t size, int32_t masterVolume = kMasterVolume);
  // The whole player state to zero, flags included; the mixer is left as it is.
  void Clear();

  // One tick: the player's step, the four voices mixed, kTickSamples samples written to output.
  void RenderTick(int16_t* output);
  // frames stereo frames (2 x frames samples) into output, ticks split across calls as needed.
  void Render(int16_t* output, uint32_t frames);

  Fc14Player& player() { return player_; }
  VoiceMixer& mixer() { return mixer_; }

 private:
  static void Tick(void* self);

  Fc14Player player_;
  VoiceMixer mixer_;
  int16_t tickImage_[kTickSamples];  // the tick a Render call ended inside
  uint32_t tickFramesLeft_ = 0;      // its frames not yet handed out
};

}  // namespace music
