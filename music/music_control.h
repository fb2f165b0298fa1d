// music_control.h -- the music's control interface, called on the main thread. After Start
// the music plays by itself; Stop returns once the audio thread has ended (or after the
// join bound, leaving the thread what it still uses), at once when there is no stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/plain_types.h"
#include "music/audio_stream.h"
#include "music/music_context.h"

namespace music {

class Music {
 public:
  // Clears the player, sets up the mixer and the stream on `sound` (null: no sound), sets the
  // master volume.
  void Init(dx::SoundSystem* sound, core::WindowHandle window, int32_t masterVolume);
  // The module into the player's stores; between Init and Start.
  void Load(const uint8_t* module, size_t size);
  // Pre-fills the stream, starts it, then marks the player as playing: the first 0.4 s played
  // are silence.
  void Start();
  // Stops the stream and its thread, then clears the player.
  void Stop();

  AudioStream& stream() { return stream_; }
  MusicContext& context() { return stream_.music(); }

 private:
  AudioStream stream_;
};

}  // namespace music
