// module_builder.cpp -- writes the FC14 module layout: header, sequence, pattern and program
// blocks, then the samples directly followed by the waveforms (the loader relies on that).
#include "tools/makesong/module_builder.h"

namespace tools {
namespace {

// Builds a module in one pass over contents that have been checked beforehand, and reads the
// header of a finished module back. Sizes are added up first, because the header at the front
// holds the offsets of blocks appended after it; the order of the appends must therefore match the
// order in which the offsets were computed. Numbers are stored high byte first, and the Put
// helpers write into space that already exists.
void PutU16(std::vector<uint8_t>* out, uint32_t at, uint32_t value) {
  (*out)[at] = static_cast<uint8_t>(value >> 8);
  (*out)[at + 1] = static_cast<uint8_t>(value);
}

void PutU32(std::vector<uint8_t>* out, uint32_t at, uint32_t value) {
  PutU16(out, at, value >> 16);
  PutU16(out, at + 2, value & 0xFFFF);
}

// Reads past the end give 0 instead of touching memory outside the vector, so a short or empty
// module yields zeros in the layout.
uint32_t GetU16(const std::vector<uint8_t>& in, uint32_t at) {
  return at + 2 <= in.size() ? (uint32_t{in[at]} << 8) | in[at + 1] : 0;
}

uint32_t GetU32(const std::vector<uint8_t>& in, uint32_t at) {
  return (GetU16(in, at) << 16) | GetU16(in, at + 2);
}

template <typename Blocks>
void AppendBlocks(std::vector<uint8_t>* out, const Blocks& blocks) {
  for (const auto& block : blocks) out->insert(out->end(), block.begin(), block.end());
}

// Returns the first broken limit as a message, or an empty string when the contents can be laid
// out.
std::string CheckContents(const ModuleContents& c) {
  if (c.sequence.empty() || c.sequence.size() > kModuleMaxEntries) return "the song needs 1 to 256 entries";
  if (c.patterns.size() > kModuleMaxBlocks || c.frequencySequences.size() > kModuleMaxBlocks ||
      c.volumeSequences.size() > kModuleMaxBlocks) {
    return "at most 255 patterns, frequency sequences and volume sequences";
  }
  for (const ModuleSample& s : c.samples) {
    if (s.data.empty()) continue;
    const size_t words = s.data.size() / 2;
    // 0x7FFF words is the largest length that stays positive as a signed 16-bit number, which is
    // how ReadModuleLayout tests it.
    if (s.data.size() % 2 != 0 || words < 2 || words > 0x7FFF) return "a sample needs an even 4..65534 bytes";
    // The start is in bytes and the length in words: in a 100-byte sample, start 90 with 5 words
    // ends at 100 and passes, while 6 words would end at 102 and fail.
    if (s.loopLengthWords == 0 || s.loopStartBytes + 2u * s.loopLengthWords > s.data.size()) {
      return "a sample's repeat must lie inside the sample";
    }
  }
  if (c.waveforms.size() > kModuleWaveformSlots) return "at most 80 waveforms";
  for (const auto& w : c.waveforms) {
    if (w.size() % 2 != 0 || w.size() < 4 || w.size() > 2 * kModuleMaxWaveformWords) {
      return "a waveform needs an even 4..256 bytes";
    }
  }
  return "";
}

}  // namespace

// Must agree with what BuildModule appends for a sample: 100 bytes of data take 102, an empty slot
// takes none.
uint32_t SampleSpaceBytes(const ModuleSample& sample) {
  return sample.data.empty() ? 0 : static_cast<uint32_t>(sample.data.size()) + 2;
}

// An empty result can only mean failure, since a built module has at least its header; on success
// *error is left empty.
std::vector<uint8_t> BuildModule(const ModuleContents& c, std::string* error) {
  *error = CheckContents(c);
  if (!error->empty()) return {};

  uint32_t sampleBytes = 0, waveformBytes = 0;
  for (const ModuleSample& s : c.samples) sampleBytes += SampleSpaceBytes(s);
  for (const auto& w : c.waveforms) waveformBytes += static_cast<uint32_t>(w.size());
  // The mixer reads one byte past the last one played, so that byte must be in the store too.
  if (sampleBytes + waveformBytes + 1 > kModuleSampleStoreBytes) {
    *error = "samples and waveforms take " + std::to_string(sampleBytes + waveformBytes) +
             " bytes, the store holds " + std::to_string(kModuleSampleStoreBytes - 1);
    return {};
  }

  std::vector<uint8_t> out(kModuleHeaderBytes, 0);
  out[0] = 'F', out[1] = 'C', out[2] = '1', out[3] = '4';
  const uint32_t sequenceBytes = static_cast<uint32_t>(c.sequence.size()) * kModuleEntryBytes;
  // Each offset is the previous block's offset plus its size, so a new block has to be added both
  // to this chain and to the appends below.
  const uint32_t patternOffset = kModuleHeaderBytes + sequenceBytes;
  const uint32_t patternBytes = static_cast<uint32_t>(c.patterns.size()) * kModuleBlockBytes;
  const uint32_t frequencyOffset = patternOffset + patternBytes;
  const uint32_t frequencyBytes = static_cast<uint32_t>(c.frequencySequences.size()) * kModuleBlockBytes;
  const uint32_t volumeOffset = frequencyOffset + frequencyBytes;
  const uint32_t volumeBytes = static_cast<uint32_t>(c.volumeSequences.size()) * kModuleBlockBytes;
  const uint32_t sampleOffset = volumeOffset + volumeBytes;
  PutU32(&out, 4, sequenceBytes);
  PutU32(&out, 8, patternOffset);
  PutU32(&out, 12, patternBytes);
  PutU32(&out, 16, frequencyOffset);
  PutU32(&out, 20, frequencyBytes);
  PutU32(&out, 24, volumeOffset);
  PutU32(&out, 28, volumeBytes);
  PutU32(&out, 32, sampleOffset);
  // The waveforms start right after the last sample's two extra bytes, which sampleBytes already
  // includes.
  PutU32(&out, 36, sampleOffset + sampleBytes);
  for (int i = 0; i < kModuleSampleSlots; ++i) {
    const ModuleSample& s = c.samples[i];
    // Six bytes per slot: length in words, repeat start in bytes, repeat length in words. Slot 3
    // sits at 58, and slot 9 ends at 99, just before the waveform lengths at 100.
    const uint32_t at = 40 + 6 * i;
    if (s.data.empty()) continue;  // length 0: no bytes, no repeat
    PutU16(&out, at, static_cast<uint32_t>(s.data.size() / 2));
    PutU16(&out, at + 2, s.loopStartBytes);
    PutU16(&out, at + 4, s.loopLengthWords);
  }
  // One byte per waveform holds its length in words, at most 128; slots without a waveform keep
  // the 0 from the header's initial fill.
  for (size_t i = 0; i < c.waveforms.size(); ++i)
    out[100 + i] = static_cast<uint8_t>(c.waveforms[i].size() / 2);

  AppendBlocks(&out, c.sequence);
  AppendBlocks(&out, c.patterns);
  AppendBlocks(&out, c.frequencySequences);
  AppendBlocks(&out, c.volumeSequences);
  for (const ModuleSample& s : c.samples) {
    // Skipped here as in SampleSpaceBytes, or the waveform offset in the header would be wrong.
    if (s.data.empty()) continue;
    out.insert(out.end(), s.data.begin(), s.data.end());
    out.insert(out.end(), 2, 0);  // the two bytes the loader counts beyond each sample
  }
  for (const auto& w : c.waveforms) out.insert(out.end(), w.begin(), w.end());
  out.push_back(0);  // the byte the mixer reads after the last waveform
  return out;
}

ModuleLayout ReadModuleLayout(const std::vector<uint8_t>& m) {
  ModuleLayout l;
  l.sequenceBytes = GetU32(m, 4);
  l.patternOffset = GetU32(m, 8);
  l.patternBytes = GetU32(m, 12);
  l.frequencyOffset = GetU32(m, 16);
  l.frequencyBytes = GetU32(m, 20);
  l.volumeOffset = GetU32(m, 24);
  l.volumeBytes = GetU32(m, 28);
  l.sampleOffset = GetU32(m, 32);
  l.waveformOffset = GetU32(m, 36);
  for (int i = 0; i < kModuleSampleSlots; ++i) {
    const uint32_t words = GetU16(m, 40 + 6 * i);
    // Lengths of 0 or 1 word, and those from 0x8000 up, which turn negative in the cast, add
    // nothing. 50 words add 102 bytes.
    if (static_cast<int16_t>(words) > 1) l.soundBytes += 2 * words + 2;
  }
  for (int i = 0; i < kModuleWaveformSlots; ++i) {
    const uint32_t words = 100u + i < m.size() ? m[100 + i] : 0;
    // Longer waveforms count as 128 words, so a length byte of 200 adds 256 bytes.
    const uint32_t clamped = words > kModuleMaxWaveformWords ? kModuleMaxWaveformWords : words;
    if (clamped > 1) l.soundBytes += 2 * clamped;
  }
  return l;
}

}  // namespace tools
