// mixer.cpp -- the four voices: setters, the per-tick resampling loop and the 16-bit conversion.
#include "music/mixer.h"

#include <cstring>

namespace music {

const uint8_t PanTable[kMixerVoiceCount] = {208, 64, 80, 192};

namespace {

// What a voice points at before it is given a sample; long enough for the look-ahead byte.
constexpr uint32_t kSilenceSize = 4;
const int8_t kSilence[kSilenceSize] = {};

}  // namespace

// How much of a segment may play: it and the byte read after its last one must lie inside the
// region its start lies in (the sample memory or the silence). A start outside both plays nothing.
int32_t VoiceMixer::PlayableLength(const int8_t* start, uint32_t length) const {
  const uintptr_t at = reinterpret_cast<uintptr_t>(start);
  uint32_t room = 0;
  const uintptr_t memory = reinterpret_cast<uintptr_t>(sampleMemory);
  const uintptr_t silence = reinterpret_cast<uintptr_t>(kSilence);
  if (sampleMemory && at >= memory && at - memory < sampleMemorySize) {
    room = static_cast<uint32_t>(sampleMemorySize - 1 - (at - memory));
  } else if (at >= silence && at - silence < kSilenceSize) {
    room = static_cast<uint32_t>(kSilenceSize - 1 - (at - silence));
  }
  return static_cast<int32_t>(length < room ? length : room);
}

void VoiceMixer::Reset() {
  std::memset(this, 0, sizeof *this);
  for (int i = 0; i < kMixerVoiceCount; ++i) {
    MixerVoice& voice = voices[i];
    voice.voiceIndex = static_cast<uint8_t>(i);
    voice.pan = PanTable[i];
    voice.nextStart = kSilence;
    voice.currentStart = kSilence;
  }
}

void VoiceMixer::SetSampleMemory(const int8_t* memory, uint32_t size) {
  sampleMemory = memory;
  sampleMemorySize = memory ? size : 0;
}

// --- Voice setters.

void VoiceMixer::SetPeriod(uint16_t period) {
  MixerVoice& voice = Selected();
  if (period == 0) {
    voice.active = 0;
    return;
  }
  int32_t clamped = static_cast<int16_t>(period);
  if (clamped < kMinPeriod) clamped = kMinPeriod;
  if (clamped > kMaxPeriod) clamped = kMaxPeriod;
  voice.frequency = kPaulaClock / static_cast<uint32_t>(clamped);
}

void VoiceMixer::SetVolume(uint8_t volume) { Selected().volume = volume > 63 ? 63 : volume; }

void VoiceMixer::SetSampleStart(const int8_t* start) {
  if (start) Selected().nextStart = start;
}

void VoiceMixer::SetSampleLength(uint32_t words) {
  MixerVoice& voice = Selected();
  if (words == 0) {
    voice.active = 0;
    return;
  }
  voice.nextLength = 2 * words;
}

void VoiceMixer::TriggerVoice(uint8_t restart) {
  MixerVoice& voice = Selected();
  if (restart == 0) {
    voice.active = 0;
    return;
  }
  voice.position = 0;
  voice.positionFraction = 0;
  voice.currentStart = voice.nextStart;
  voice.currentLength = PlayableLength(voice.nextStart, voice.nextLength);
  voice.active = voice.currentLength != 0;
}

// --- Mixing.

void VoiceMixer::MixVoice(MixerVoice& voice) {
  if (!voice.active || voice.volume == 0 || voice.currentLength == 0 || voice.frequency == 0) return;

  voice.step = voice.frequency / kOutputRate;
  voice.stepFraction =
      static_cast<uint32_t>((static_cast<uint64_t>(voice.frequency % kOutputRate) << 32) / kOutputRate);
  // Unsigned products: the gains and the sums wrap modulo 2^32 whatever the master volume.
  const uint32_t loudness = voice.volume * static_cast<uint32_t>(masterVolume) * 4;
  voice.leftGain = static_cast<int32_t>(loudness * voice.pan);
  voice.rightGain = static_cast<int32_t>(loudness * (255 - voice.pan));

  if (voice.currentLength < 3) {
    voice.active = 0;
    return;
  }

  const uint32_t leftGain = static_cast<uint32_t>(voice.leftGain);
  const uint32_t rightGain = static_cast<uint32_t>(voice.rightGain);
  const uint64_t step = (static_cast<uint64_t>(voice.step) << 32) | voice.stepFraction;
  uint64_t position =
      (static_cast<uint64_t>(static_cast<uint32_t>(voice.position)) << 32) | voice.positionFraction;
  const int8_t* start = voice.currentStart;
  int32_t length = voice.currentLength;
  int32_t* out = accumulator;

  for (int frame = 0; frame < kTickFrames; ++frame) {
    int32_t whole = static_cast<int32_t>(position >> 32);
    if (whole >= length) {
      // Into the repeat, carrying the overshoot; a repeat too short to play ends the voice.
      do {
        whole -= length;
        start = voice.nextStart;
        length = PlayableLength(voice.nextStart, voice.nextLength);
        if (length < 3) {
          voice.active = 0;
          break;
        }
      } while (whole >= length);
      position = (static_cast<uint64_t>(static_cast<uint32_t>(whole)) << 32) | (position & 0xFFFFFFFFu);
      if (!voice.active) break;
    }

    const int32_t s0 = start[whole];
    const int32_t s1 = start[whole + 1];
    // A 14-bit weight shifted by 16: the sample moves at most a quarter of the way to the next.
    const int32_t weight = static_cast<int32_t>(static_cast<uint32_t>(position) >> 18);
    const int32_t s = s0 + (((s1 - s0) * weight) >> 16);
    out[0] = static_cast<int32_t>(static_cast<uint32_t>(out[0]) + static_cast<uint32_t>(s) * leftGain);
    out[1] = static_cast<int32_t>(static_cast<uint32_t>(out[1]) + static_cast<uint32_t>(s) * rightGain);
    out += 2;
    position += step;
  }

  voice.currentStart = start;
  voice.currentLength = length;
  voice.position = static_cast<int32_t>(position >> 32);
  voice.positionFraction = static_cast<uint32_t>(position);
}

void VoiceMixer::MixTick() {
  std::memset(accumulator, 0, sizeof accumulator);
  if (tickCallback) tickCallback(tickContext);
  for (MixerVoice& voice : voices) MixVoice(voice);
}

void VoiceMixer::ConvertTick(int16_t* out) const {
  for (int i = 0; i < kTickSamples; ++i) {
    int32_t value = accumulator[i] >> 16;
    if (value > 32767) value = 32767;
    if (value < -32767) value = -32767;
    out[i] = static_cast<int16_t>(value);
  }
}

}  // namespace music
