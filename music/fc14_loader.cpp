// fc14_loader.cpp -- the player state and Load: a module's tables, blocks and sample data
// copied into the fixed stores, the sound records built, the song set to its start.
#include <cstring>

#include "music/fc14_player.h"
#include "music/mixer.h"

namespace music {

namespace {

// The module's bytes, with everything past its size reading as zero.
struct ModuleReader {
  const uint8_t* bytes;
  size_t size;

  uint8_t U8(uint64_t offset) const { return offset < size ? bytes[offset] : 0; }
  uint16_t U16(uint64_t offset) const { return static_cast<uint16_t>(U8(offset) << 8 | U8(offset + 1)); }
  uint32_t U32(uint64_t offset) const { return static_cast<uint32_t>(U16(offset)) << 16 | U16(offset + 2); }
  // Copies count bytes from offset, zero-filling what lies past the end.
  void Copy(void* to, uint64_t offset, uint64_t count) const {
    uint8_t* out = static_cast<uint8_t*>(to);
    const uint64_t available = offset < size ? size - offset : 0;
    const uint64_t copied = count < available ? count : available;
    if (copied) std::memcpy(out, bytes + offset, copied);
    std::memset(out + copied, 0, count - copied);
  }
};

// A length in bytes as a count of 64-byte blocks, kept in 8 bits.
uint8_t BlockCount(uint32_t length) { return static_cast<uint8_t>(length / kBlockSize); }

}  // namespace

uint32_t BuildSoundTable(const uint8_t* moduleBytes, size_t size, SoundRecord* sounds) {
  const ModuleReader module{moduleBytes, moduleBytes ? size : 0};
  uint32_t offset = 0;
  for (uint32_t i = 0; i < kSampleCount; ++i) {
    SoundRecord& sound = sounds[i];
    const uint32_t descriptor = 40 + 6 * i;
    sound.start = offset;
    sound.length = module.U16(descriptor);
    sound.loopStart = module.U16(descriptor + 2);
    sound.loopLength = module.U16(descriptor + 4);
    if (static_cast<int16_t>(sound.length) > 1) offset += 2u * sound.length + 2;
  }
  for (uint32_t i = 0; i < kWaveformCount; ++i) {
    SoundRecord& sound = sounds[kSampleCount + i];
    uint8_t words = module.U8(100 + i);
    if (words > 128) words = 128;
    sound.start = offset;
    sound.length = words;
    sound.loopStart = 0;
    sound.loopLength = words;
    if (words > 1) offset += 2u * words;
  }
  return offset;
}

void Fc14Player::Clear() {
  initialised.store(0);
  playing.store(0);
  std::memset(&song, 0, sizeof song);
  std::memset(voices, 0, sizeof voices);
  std::memset(&stores, 0, sizeof stores);
}

void Fc14Player::Load(const uint8_t* moduleBytes, size_t size, VoiceMixer& mixer) {
  const ModuleReader module{moduleBytes, moduleBytes ? size : 0};

  // A sequence longer than the store keeps its first kSequenceCapacity entries.
  uint32_t entries = module.U32(4) / kSequenceEntrySize;
  if (entries > kSequenceCapacity) entries = kSequenceCapacity;
  song.entryCount = entries;
  song.patternCount = BlockCount(module.U32(12));
  song.frequencySequenceCount = BlockCount(module.U32(20));
  song.volumeSequenceCount = BlockCount(module.U32(28));

  stores.volumeSequences[kEndBlock * kBlockSize] = kCmdEnd;
  stores.frequencySequences[kEndBlock * kBlockSize] = kCmdEnd;

  module.Copy(stores.sequence, kHeaderSize, uint64_t{entries} * kSequenceEntrySize);
  // At most 255 blocks each, so the reserved end blocks are never overwritten.
  module.Copy(stores.patterns, module.U32(8), uint64_t{song.patternCount} * kBlockSize);
  module.Copy(stores.frequencySequences, module.U32(16), uint64_t{song.frequencySequenceCount} * kBlockSize);
  module.Copy(stores.volumeSequences, module.U32(24), uint64_t{song.volumeSequenceCount} * kBlockSize);

  // The waveforms are taken to follow the samples directly; the header's waveform offset is unused.
  uint32_t sampleBytes = BuildSoundTable(moduleBytes, size, stores.sounds);
  if (sampleBytes > kSampleStoreSize) sampleBytes = kSampleStoreSize;
  module.Copy(stores.samples, module.U32(32), sampleBytes);
  mixer.SetSampleMemory(stores.samples, kSampleStoreSize);

  song.tickCounter = 1;  // the first tick reads a row
  song.speed = stores.sequence[0].speed != 0 ? stores.sequence[0].speed : 3;
  song.songPosition = entries;  // one past the last entry: the first row steps to entry 0

  for (int i = 0; i < kPlayerVoiceCount; ++i) {
    PlayerVoice& voice = voices[i];
    voice = PlayerVoice{};
    voice.patternPosition = kPatternEnd;
    voice.volumeStepSpeed = 1;
    voice.volumeStepCounter = 1;
    voice.voiceIndex = static_cast<uint8_t>(i);
    voice.volumeProgram = kEndVolumeProgram;
    voice.frequencyProgram = kEndBlock;
  }
}

}  // namespace music
