// music_control.cpp -- MusicInit/MusicLoad/MusicStart/MusicStop over the stream's music.
#include "music/music_control.h"

void Music::MusicInit(dx::SoundSystem* sound, dx::WindowHandle window, int32_t masterVolume) {
  stream_.StreamInit(sound, window);
  context().Init(masterVolume);
}

void Music::MusicLoad(const uint8_t* module, size_t size) { context().Load(module, size); }

void Music::MusicStart() {
  if (!context().player().initialised.load()) return;
  stream_.StreamStart();
  context().SetPlaying(true);
}

void Music::MusicStop() {
  stream_.StreamStop();
  context().Clear();
}
