// music_context.cpp -- starting the player on a mixer and pulling frames from them.
#include "music/music_context.h"

#include <cstring>

namespace music {

// Joins a player and a mixer so that pulling frames moves the song on. Each rendered tick has the
// mixer call Tick, which steps the player on that same mixer before the voices are mixed. Init
// must come before Load and SetPlaying because it clears the player.
void MusicContext::Tick(void* self) {
  MusicContext& context = *static_cast<MusicContext*>(self);
  context.player_.Tick(context.mixer_);
}

void MusicContext::Clear() {
  player_.Clear();
  tickFramesLeft_ = 0;
}

void MusicContext::Init(int32_t masterVolume) {
  Clear();
  // Reset also wipes the callback and master volume, so both are set after it.
  mixer_.Reset();
  mixer_.SetTickCallback(&MusicContext::Tick, this);
  mixer_.SetMasterVolume(masterVolume);
  player_.initialised.store(1);
}

void MusicContext::Load(const uint8_t* module, size_t size) { player_.Load(module, size, mixer_); }

void MusicContext::SetPlaying(bool playing) { player_.playing.store(playing ? 1 : 0); }

void MusicContext::StartPlayer(const uint8_t* module, size_t size, int32_t masterVolume) {
  Init(masterVolume);
  Load(module, size);
  SetPlaying(true);
}

void MusicContext::RenderTick(int16_t* output) {
  mixer_.MixTick();
  mixer_.ConvertTick(output);
}

void MusicContext::Render(int16_t* output, uint32_t frames) {
  while (frames > 0) {
    if (tickFramesLeft_ == 0 && frames >= static_cast<uint32_t>(kTickFrames)) {
      RenderTick(output);
      output += kTickSamples;
      frames -= kTickFrames;
      continue;
    }
    if (tickFramesLeft_ == 0) {
      RenderTick(tickImage_);
      tickFramesLeft_ = kTickFrames;
    }
    const uint32_t taken = frames < tickFramesLeft_ ? frames : tickFramesLeft_;
    // Asked for 1000 frames, Render writes 882 directly and 118 from the image; the next call
    // finds 764 left and resumes at sample 236.
    const int16_t* from = tickImage_ + 2 * (kTickFrames - tickFramesLeft_);
    std::memcpy(output, from, taken * 2 * sizeof(int16_t));
    output += 2 * taken;
    frames -= taken;
    tickFramesLeft_ -= taken;
  }
}

}  // namespace music
