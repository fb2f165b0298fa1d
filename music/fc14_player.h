// fc14_player.h -- the FC14 replayer's state: the stores the loader fills from a module, the
// song position and the four voices, with the operations that load and play them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace music {

constexpr int kPlayerVoiceCount = 4;
constexpr uint32_t kSequenceCapacity = 256;  // entries
constexpr uint32_t kBlockCapacity = 256;     // blocks in each of the three block stores
constexpr uint32_t kBlockSize = 64;
constexpr uint32_t kBlockStoreSize = kBlockCapacity * kBlockSize;
constexpr uint8_t kEndBlock = 255;  // first byte kEndCommand: where a voice with nothing to play points
constexpr uint32_t kSampleCount = 10;
constexpr uint32_t kWaveformCount = 80;
constexpr uint32_t kSoundCount = kSampleCount + kWaveformCount;
constexpr uint32_t kSampleStoreSize = 81920;

constexpr uint32_t kHeaderSize = 180;  // the sequence entries follow it
constexpr uint32_t kSequenceEntrySize = 13;
constexpr uint32_t kPatternEnd = 64;  // pattern position past the last row
constexpr uint8_t kPatternEndMarker = 0x49;
constexpr uint32_t kVolumeProgramStart = 5;  // the volume program follows a 5-byte header
// Where a voice with nothing to play reads its volume program: the end block's first byte, not
// byte kVolumeProgramStart of block 255 as an instrument numbered 255 would.
constexpr uint16_t kEndVolumeProgram = kEndBlock * kBlockSize;

// Program command bytes.
constexpr uint8_t kCmdLoop = 0xE0;
constexpr uint8_t kCmdEnd = 0xE1;
constexpr uint8_t kCmdSetSound = 0xE2;
constexpr uint8_t kCmdVibrato = 0xE3;
constexpr uint8_t kCmdChangeSound = 0xE4;
constexpr uint8_t kCmdJump = 0xE7;
constexpr uint8_t kCmdSustain = 0xE8;
constexpr uint8_t kCmdSilence = 0xE9;
constexpr uint8_t kCmdBendOrSlide = 0xEA;

// Commands a program may decode within one tick before the rest of that tick counts as its end
// command: a loop or jump that lands on itself must not hang the audio thread.
constexpr int kDecodeLimit = 64;

// One step of the song: per voice a pattern and two transposes, then the replay speed (0 = keep).
struct SequenceEntry {
  struct Track {
    uint8_t pattern;
    int8_t noteTranspose;
    int8_t soundTranspose;
  };
  Track tracks[kPlayerVoiceCount];
  uint8_t speed;
};
static_assert(sizeof(SequenceEntry) == kSequenceEntrySize, "entries are copied byte for byte");

struct SoundRecord {
  uint32_t start;       // byte offset into the sample store
  uint16_t length;      // words
  uint16_t loopStart;   // bytes from start
  uint16_t loopLength;  // words
};

// The pattern and the frequency program are block numbers; the volume program is the byte offset
// in its store where the program begins (kVolumeProgramStart into an instrument's block, or
// kEndVolumeProgram), and its position counts from there.
struct PlayerVoice {
  uint8_t pattern;
  uint32_t patternPosition;  // 0, 2 ... 62; kPatternEnd past the end
  int16_t pitchOffset;
  uint8_t volume;
  int8_t noteTranspose;
  int8_t soundTranspose;
  uint8_t voiceIndex;
  uint8_t note;
  uint8_t portamento;
  uint8_t portamentoToggle;  // 0x00 / 0xFF
  uint8_t volumeStepSpeed;
  uint8_t volumeStepCounter;
  uint16_t volumeProgram;
  uint16_t volumePosition;
  uint8_t frequencyProgram;
  uint16_t frequencyPosition;
  uint8_t volumeSustain;
  uint8_t frequencySustain;
  uint8_t vibratoSpeed;
  uint8_t vibratoDepth;
  uint8_t vibratoValue;
  uint8_t vibratoDelay;
  uint8_t vibratoRising;  // 0 = falling
  int8_t bendSpeed;
  uint8_t bendTime;
  uint8_t bendToggle;          // 0 / 1
  uint8_t frequencyTranspose;  // bit 7: fixed note
  uint8_t slideSpeed;
  uint8_t slideTime;
  uint8_t slideToggle;  // 0x00 / 0xFF
};

struct Fc14Song {
  uint32_t entryCount;
  uint32_t songPosition;
  uint8_t speed;  // ticks per row
  uint8_t tickCounter;
  uint8_t patternEndCounter;
  uint8_t patternCount;
  uint8_t volumeSequenceCount;
  uint8_t frequencySequenceCount;
};

struct Fc14Stores {
  SequenceEntry sequence[kSequenceCapacity];
  uint8_t patterns[kBlockStoreSize];
  uint8_t volumeSequences[kBlockStoreSize];
  uint8_t frequencySequences[kBlockStoreSize];
  SoundRecord sounds[kSoundCount];
  int8_t samples[kSampleStoreSize];  // the samples, then the waveforms
};

class VoiceMixer;

// The replayer. It drives the voices of the mixer it is given, only through the voice setters.
struct Fc14Player {
  // The whole player state to zero, flags included.
  void Clear();
  // Copies a module into the stores and sets the song to its start. Never reads past size (bytes
  // beyond it count as zero); validates nothing else, but the stores stay within their capacity
  // whatever the bytes say. Also hands the sample store to the mixer.
  void Load(const uint8_t* module, size_t size, VoiceMixer& mixer);
  // The mixer's tick: the row step when one is due, then every voice's modulation. Does nothing
  // unless both flags are set.
  void Tick(VoiceMixer& mixer);
  void ReadRow(PlayerVoice& voice, VoiceMixer& mixer);
  void UpdateVoice(PlayerVoice& voice, VoiceMixer& mixer);

  // Written by the control thread, read by the audio thread's tick.
  std::atomic<uint8_t> initialised{0};
  std::atomic<uint8_t> playing{0};
  Fc14Song song;
  PlayerVoice voices[kPlayerVoiceCount];
  Fc14Stores stores;
};

extern const uint16_t PeriodTable[128];

// The sound records of a module's sample descriptors and waveform lengths, each starting where
// the previous one's data ends; returns the bytes of sample and waveform data they cover.
uint32_t BuildSoundTable(const uint8_t* module, size_t size, SoundRecord* sounds);

// Bounded reads of the block stores: past the end of a store, a program reads its end command
// and a pattern reads zero.
inline uint8_t BlockStoreByte(const uint8_t* store, uint32_t offset, uint8_t beyond) {
  return offset < kBlockStoreSize ? store[offset] : beyond;
}

}  // namespace music
