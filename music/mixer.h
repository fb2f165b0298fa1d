// mixer.h -- four Paula-style voices resampled into 50 Hz ticks of 44 100 Hz 16-bit stereo.
// Integer and 32.32 fixed-point only.
#pragma once

#include <cstdint>

namespace music {

constexpr int kMixerVoiceCount = 4;
constexpr int kTickFrames = 882;  // 1/50 s at 44 100 Hz
constexpr int kTickSamples = kTickFrames * 2;
constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kTicksPerSecond = kOutputRate / kTickFrames;
constexpr uint32_t kPaulaClock = 3546895;  // PAL
constexpr int32_t kMinPeriod = 64;
constexpr int32_t kMaxPeriod = 0x6B00;

// One voice: a start segment, then the next segment repeated, like Paula's DMA channel.
struct MixerVoice {
  uint32_t active;
  uint8_t voiceIndex;
  int32_t leftGain;   // volume x master volume x pan x 4, recomputed every tick
  int32_t rightGain;  // volume x master volume x (255 - pan) x 4
  uint32_t volume;    // 0-63
  uint32_t pan;       // left weight 0-255
  const int8_t* nextStart;
  uint32_t nextLength;  // bytes
  const int8_t* currentStart;
  int32_t currentLength;  // bytes
  uint32_t frequency;     // samples per second
  int32_t position;       // whole bytes into the current segment
  uint32_t positionFraction;
  uint32_t step;
  uint32_t stepFraction;
};

// The four voices and the accumulator one tick is mixed into. Knows nothing of threads or
// devices: whoever owns it asks for ticks.
class VoiceMixer {
 public:
  // Called at the start of every MixTick, before any voice is mixed, with its context.
  using TickCallback = void (*)(void* context);

  // --- Control, from the mixer's owner.

  // Everything to zero; each voice gets its index and pan and points at silence. Forgets the
  // sample memory and the tick callback.
  void Reset();
  void SetMasterVolume(int32_t volume) { masterVolume = volume; }
  // Null for none.
  void SetTickCallback(TickCallback callback, void* context) {
    tickCallback = callback;
    tickContext = context;
  }
  // The sample bytes the voices may play; segments are kept inside it.
  void SetSampleMemory(const int8_t* memory, uint32_t size);

  // One tick: clears the accumulator, runs the tick callback, mixes the four voices.
  void MixTick();
  void MixVoice(MixerVoice& voice);
  // The accumulator to kTickSamples 16-bit samples at output, clamped to +-32767.
  void ConvertTick(int16_t* output) const;

  // --- Voice setters, from inside the tick callback, acting on the selected voice.

  void SelectVoice(uint8_t index) { selectedVoice = index & 3; }
  // 0 silences the voice; otherwise clamped to kMinPeriod..kMaxPeriod as a signed number.
  void SetPeriod(uint16_t period);
  void SetVolume(uint8_t volume);
  // Null changes nothing.
  void SetSampleStart(const int8_t* start);
  // 0 silences the voice and keeps the previous next length.
  void SetSampleLength(uint32_t words);
  // 0 silences; otherwise restarts from the next start and length.
  void TriggerVoice(uint8_t restart);

  MixerVoice voices[kMixerVoiceCount];
  TickCallback tickCallback;
  void* tickContext;
  int32_t masterVolume;
  uint8_t selectedVoice;
  int32_t accumulator[kTickSamples];  // left, right, left, right ...
  // The only bytes besides the mixer's own silence that a segment may read, including the one
  // byte of look-ahead after its end: a segment reaching further is cut short.
  const int8_t* sampleMemory;
  uint32_t sampleMemorySize;

 private:
  int32_t PlayableLength(const int8_t* start, uint32_t length) const;
  MixerVoice& Selected() { return voices[selectedVoice]; }
};

extern const uint8_t PanTable[kMixerVoiceCount];

}  // namespace music
