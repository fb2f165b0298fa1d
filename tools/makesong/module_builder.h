// module_builder.h -- lays out an FC14 music module from its tables, samples and waveforms,
// exactly as the show's loader reads it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "music/fc14_player.h"

namespace tools {

constexpr int kModuleHeaderBytes = music::kHeaderSize;
constexpr int kModuleEntryBytes = music::kSequenceEntrySize;
constexpr int kModuleBlockBytes = music::kBlockSize;
constexpr int kModuleSampleSlots = music::kSampleCount;
constexpr int kModuleWaveformSlots = music::kWaveformCount;
constexpr int kModuleMaxWaveformWords = 128;
constexpr int kModuleMaxEntries = music::kSequenceCapacity;
constexpr int kModuleMaxBlocks = music::kEndBlock;  // block 255 of each store is the player's own end block
// One byte of the player's sample store is kept free because the mixer reads the byte after
// the last one it plays.
constexpr int kModuleSampleStoreBytes = music::kSampleStoreSize;

using ModuleEntry = std::array<uint8_t, kModuleEntryBytes>;
using ModuleBlock = std::array<uint8_t, kModuleBlockBytes>;

// One of the ten sample slots. Empty data leaves the slot unused (length 0).
struct ModuleSample {
  std::vector<int8_t> data;      // an even number of bytes, at least 4 when used
  uint16_t loopStartBytes = 0;   // where the repeat begins, relative to the sample
  uint16_t loopLengthWords = 1;  // 1 word = a one-shot sample
};

struct ModuleContents {
  std::vector<ModuleEntry> sequence;
  std::vector<ModuleBlock> patterns;
  std::vector<ModuleBlock> frequencySequences;
  std::vector<ModuleBlock> volumeSequences;
  std::array<ModuleSample, kModuleSampleSlots> samples;
  std::vector<std::vector<int8_t>> waveforms;  // up to 80, each 4..256 bytes, an even count
};

// Where the loader will find each part of a built module, read back from its header.
struct ModuleLayout {
  uint32_t sequenceBytes = 0;
  uint32_t patternOffset = 0, patternBytes = 0;
  uint32_t frequencyOffset = 0, frequencyBytes = 0;
  uint32_t volumeOffset = 0, volumeBytes = 0;
  uint32_t sampleOffset = 0, waveformOffset = 0;
  uint32_t soundBytes = 0;  // samples and waveforms as the loader counts them
};

// Returns the module bytes, or an empty vector with *error set when the contents break a
// limit of the loader (entry or block counts, sizes, the sample store).
std::vector<uint8_t> BuildModule(const ModuleContents& contents, std::string* error);

// Bytes a sample occupies in the sample data: the loader reserves 2 x words + 2.
uint32_t SampleSpaceBytes(const ModuleSample& sample);

ModuleLayout ReadModuleLayout(const std::vector<uint8_t>& module);

}  // namespace tools
