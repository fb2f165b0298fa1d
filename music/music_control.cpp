// music_control.cpp -- Init/Load/Start/Stop over the stream's music.
#include "music/music_control.h"

namespace music {

// Runs the stream and its music context together. Start returns early unless the player is
// initialised, and Stop ends the stream before clearing the player's state.
void Music::Init(dx::SoundSystem* sound, core::WindowHandle window, int32_t masterVolume) {
  stream_.Init(sound, window);
  context().Init(masterVolume);
}

void Music::Load(const uint8_t* module, size_t size) { context().Load(module, size); }

void Music::Start() {
  if (!context().player().initialised.load()) return;
  stream_.Start();
  context().SetPlaying(true);
}

void Music::Stop() {
  stream_.Stop();
  context().Clear();
}

}  // namespace music
