// music_control.h -- the music's control interface, called on the main thread. After MusicStart
// the music plays by itself; MusicStop returns once the audio thread has ended (or after the
// join bound, leaving the thread what it still uses), at once when there is no stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "music/audio_stream.h"
#include "music/music_context.h"
#include "platform/render_device.h"

class Music {
 public:
  // Clears the player, sets up the mixer and the stream on `sound` (null: no sound), sets the
  // master volume.
  void MusicInit(dx::SoundSystem* sound, dx::WindowHandle window, int32_t masterVolume);
  // The module into the player's stores; between MusicInit and MusicStart.
  void MusicLoad(const uint8_t* module, size_t size);
  // Pre-fills the stream, starts it, then marks the player as playing: the first 0.4 s played
  // are silence.
  void MusicStart();
  // Stops the stream and its thread, then clears the player.
  void MusicStop();

  AudioStream& stream() { return stream_; }
  MusicContext& context() { return stream_.music(); }

 private:
  AudioStream stream_;
};
