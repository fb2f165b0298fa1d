// music_control.cpp -- MusicInit/MusicStart/MusicStop and the mixer's stream glue.
#include "music/music_control.h"

#include "music/audio_stream.h"
#include "music/fc14_player.h"
#include "music/mixer.h"

int16_t halfBufferImage[kHalfBufferSamples];

namespace {

uint32_t mixerReady = 0;

}  // namespace

void MusicInit(dx::SoundSystem* sound, dx::WindowHandle window, int32_t masterVolume) {
  PlayerClear();
  MixerInit(&PlayerTick, sound, window);
  MixerSetMasterVolume(masterVolume);
  fc14Player.initialised.store(1);
}

void MusicStart() {
  if (!fc14Player.initialised.load()) return;
  MixerStart();
  fc14Player.playing.store(1);
}

void MusicStop() {
  MixerStop();
  PlayerClear();
}

void MixerInit(void (*tickCallback)(), dx::SoundSystem* sound, dx::WindowHandle window) {
  MixerReset();
  MixerSetTickCallback(tickCallback);
  StreamInit(&RenderHalf, sound, window);
  mixerReady = 1;
}

void MixerStart() {
  if (mixerReady) StreamStart();
}

void MixerStop() {
  if (mixerReady) StreamStop();
}

void RenderHalf() {
  if (!mixerReady) return;
  int16_t* output = halfBufferImage;
  for (int tick = 0; tick < 10; ++tick) {
    MixerSetOutput(output);
    MixTick();
    ConvertTick();
    output += 1764;
  }
  StreamWrite(halfBufferImage);
}
