// fc14_fixture.h -- small FC14 modules built in code for the music tests, benchmark and fuzzer,
// and a music context to play them on.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "music/fc14_player.h"
#include "music/mixer.h"
#include "music/music_context.h"

namespace testsupport {

struct Track {
  uint8_t pattern = 0;
  int8_t noteTranspose = 0;
  int8_t soundTranspose = 0;
};

struct Entry {
  Track tracks[4];
  uint8_t speed = 0;
};

struct SampleDescriptor {
  uint16_t length = 0;      // words
  uint16_t loopStart = 0;   // bytes
  uint16_t loopLength = 0;  // words
};

struct Instrument {
  uint8_t stepSpeed = 1;
  uint8_t frequencySequence = 0;
  uint8_t vibratoSpeed = 0;
  uint8_t vibratoDepth = 0;
  uint8_t vibratoDelay = 0;
};

using Row = std::pair<uint8_t, uint8_t>;  // note byte, info byte
using Block = std::vector<uint8_t>;       // 64 bytes

// A module laid out the usual way: header, entries, patterns, frequency sequences, volume
// sequences, then the sample data followed by the waveform data.
struct ModuleBuilder {
  std::vector<Entry> entries;
  std::vector<Block> patterns;
  std::vector<Block> frequencySequences;
  std::vector<Block> volumeSequences;
  SampleDescriptor samples[10];
  uint8_t waveformLengths[80] = {};
  std::vector<uint8_t> sampleData;  // samples then waveforms, as many bytes as given
  uint32_t extraSequenceBytes = 0;  // a remainder after the last whole entry

  // Rows from row 0; the rest stay empty. Returns the pattern number.
  uint8_t AddPattern(std::initializer_list<Row> rows) {
    Block block(music::kBlockSize, 0);
    size_t at = 0;
    for (const Row& row : rows) {
      block[at++] = row.first;
      block[at++] = row.second;
    }
    patterns.push_back(block);
    return static_cast<uint8_t>(patterns.size() - 1);
  }

  uint8_t AddFrequencySequence(std::initializer_list<uint8_t> program) {
    frequencySequences.push_back(Padded(program, 0));
    return static_cast<uint8_t>(frequencySequences.size() - 1);
  }

  uint8_t AddVolumeSequence(const Instrument& instrument, std::initializer_list<uint8_t> program) {
    Block block = {instrument.stepSpeed, instrument.frequencySequence, instrument.vibratoSpeed,
                   instrument.vibratoDepth, instrument.vibratoDelay};
    block.insert(block.end(), program.begin(), program.end());
    volumeSequences.push_back(Padded(block, 0));
    return static_cast<uint8_t>(volumeSequences.size() - 1);
  }

  // One entry playing the same pattern on voice 0 and the empty pattern (number 255) elsewhere.
  void AddSoloEntry(uint8_t pattern, int8_t noteTranspose = 0, uint8_t speed = 0) {
    Entry entry;
    entry.tracks[0] = {pattern, noteTranspose, 0};
    for (int v = 1; v < 4; ++v) entry.tracks[v].pattern = 255;
    entry.speed = speed;
    entries.push_back(entry);
  }

  std::vector<uint8_t> Build() const {
    const uint32_t sequenceBytes = static_cast<uint32_t>(entries.size()) * 13 + extraSequenceBytes;
    const uint32_t patternAt = 180 + sequenceBytes;
    const uint32_t frequencyAt = patternAt + 64 * static_cast<uint32_t>(patterns.size());
    const uint32_t volumeAt = frequencyAt + 64 * static_cast<uint32_t>(frequencySequences.size());
    const uint32_t sampleAt = volumeAt + 64 * static_cast<uint32_t>(volumeSequences.size());
    std::vector<uint8_t> out(180, 0);
    std::memcpy(out.data(), "FC14", 4);
    PutU32(out, 4, sequenceBytes);
    PutU32(out, 8, patternAt);
    PutU32(out, 12, frequencyAt - patternAt);
    PutU32(out, 16, frequencyAt);
    PutU32(out, 20, volumeAt - frequencyAt);
    PutU32(out, 24, volumeAt);
    PutU32(out, 28, sampleAt - volumeAt);
    PutU32(out, 32, sampleAt);
    PutU32(out, 36, sampleAt + SampleBytes(false));
    for (int i = 0; i < 10; ++i) {
      PutU16(out, 40 + 6 * i, samples[i].length);
      PutU16(out, 42 + 6 * i, samples[i].loopStart);
      PutU16(out, 44 + 6 * i, samples[i].loopLength);
    }
    std::memcpy(out.data() + 100, waveformLengths, 80);
    for (const Entry& entry : entries) {
      for (const Track& track : entry.tracks) {
        out.push_back(track.pattern);
        out.push_back(static_cast<uint8_t>(track.noteTranspose));
        out.push_back(static_cast<uint8_t>(track.soundTranspose));
      }
      out.push_back(entry.speed);
    }
    out.insert(out.end(), extraSequenceBytes, 0);
    for (const auto* blocks : {&patterns, &frequencySequences, &volumeSequences}) {
      for (const Block& block : *blocks) out.insert(out.end(), block.begin(), block.end());
    }
    out.insert(out.end(), sampleData.begin(), sampleData.end());
    return out;
  }

  // Bytes of sample data the descriptors (and the waveform lengths) cover.
  uint32_t SampleBytes(bool withWaveforms = true) const {
    uint32_t total = 0;
    for (const SampleDescriptor& sample : samples) {
      if (static_cast<int16_t>(sample.length) > 1) total += 2u * sample.length + 2;
    }
    if (!withWaveforms) return total;
    for (uint8_t words : waveformLengths) {
      const uint32_t clamped = words > 128 ? 128 : words;
      if (clamped > 1) total += 2 * clamped;
    }
    return total;
  }

  static Block Padded(const std::vector<uint8_t>& bytes, uint8_t fill) {
    Block block(bytes);
    block.resize(music::kBlockSize, fill);
    return block;
  }
  static void PutU16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value >> 8);
    out[at + 1] = static_cast<uint8_t>(value);
  }
  static void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    PutU16(out, at, value >> 16);
    PutU16(out, at + 2, value & 0xFFFF);
  }
};

// Four voices always sounding, for the benchmark and the fuzz seeds: a note every row at speed 2
// on waveforms with vibrato, an arpeggio, a bend and a volume slide, at the highest and lowest
// pitches.
inline std::vector<uint8_t> BusyModule() {
  ModuleBuilder m;
  Entry entry;
  for (int v = 0; v < 4; ++v) {
    std::vector<Row> rows;
    for (int r = 0; r < 32; ++r) rows.push_back({static_cast<uint8_t>(1 + (r * 7 + v * 11) % 47), 0});
    Block block(music::kBlockSize, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
      block[2 * r] = rows[r].first;
      block[2 * r + 1] = static_cast<uint8_t>(v);
    }
    m.patterns.push_back(block);
    entry.tracks[v] = {static_cast<uint8_t>(v), static_cast<int8_t>(v * 3), 0};
  }
  entry.speed = 2;
  m.entries.push_back(entry);
  m.AddFrequencySequence({music::kCmdSetSound, 10, 0, 12, 7, music::kCmdLoop, 2});
  m.AddFrequencySequence({music::kCmdSetSound, 11, 0, music::kCmdBendOrSlide, 3, 40, 0, music::kCmdEnd});
  m.AddFrequencySequence({music::kCmdSetSound, 0, 0x80 + 12, music::kCmdEnd});
  m.AddFrequencySequence({music::kCmdSetSound, 12, 0, music::kCmdVibrato, 3, 9, 0, music::kCmdEnd});
  for (uint8_t i = 0; i < 4; ++i) {
    m.AddVolumeSequence({1, i, 2, 6, 0}, {0x20, music::kCmdBendOrSlide, 1, 30, 0x3F, music::kCmdEnd});
  }
  m.samples[0] = {2000, 1000, 1000};
  m.waveformLengths[0] = 16;
  m.waveformLengths[1] = 32;
  m.waveformLengths[2] = 128;
  for (uint32_t i = 0; i < m.SampleBytes(); ++i) m.sampleData.push_back(static_cast<uint8_t>(i * 37));
  return m.Build();
}

// A module meant to break the player: samples far longer than the store and repeats starting past
// it, every sound started and queued, and programs that loop on themselves. `sampleBytes` of
// sample data follow the header.
inline std::vector<uint8_t> HostileModule(size_t sampleBytes) {
  ModuleBuilder m;
  for (int i = 0; i < 10; ++i) m.samples[i] = {0x7FFF, 0xFFFF, 0x7FFF};
  for (int w = 0; w < 80; ++w) m.waveformLengths[w] = 255;
  m.sampleData.assign(sampleBytes, 0x7F);
  Entry entry;
  for (int v = 0; v < 4; ++v) {
    entry.tracks[v] = {
        m.AddPattern({{0x18, static_cast<uint8_t>(v)}, {0x30, static_cast<uint8_t>(0x80 | v)}}), 0, 0};
  }
  m.entries.push_back(entry);
  std::vector<uint8_t> program;
  for (uint8_t sound = 0; sound < 63; sound += 3) {
    program.insert(program.end(), {music::kCmdSetSound, sound, 0, music::kCmdChangeSound,
                                   static_cast<uint8_t>(sound + 1), 0});
  }
  m.frequencySequences.push_back(ModuleBuilder::Padded(program, music::kCmdEnd));
  m.AddFrequencySequence({music::kCmdJump, 2});
  m.AddFrequencySequence({music::kCmdJump, 1});
  m.AddFrequencySequence({music::kCmdSustain, 0, music::kCmdLoop, 0});
  for (uint8_t f = 0; f < 4; ++f) m.AddVolumeSequence({1, f, 9, 200, 0}, {0x30, music::kCmdLoop, 6});
  return m.Build();
}

// A music context of its own (on the heap: its stores are too large for a test's stack), with
// its player and mixer at hand.
struct PlayerFixture {
  std::unique_ptr<music::MusicContext> music = std::make_unique<music::MusicContext>();
  music::Fc14Player& player = music->player();
  music::VoiceMixer& mixer = music->mixer();

  // As the show starts the music, playing from the next tick on.
  void StartPlayer(const uint8_t* module, size_t size) { music->StartPlayer(module, size); }
  void StartPlayer(const std::vector<uint8_t>& module) { StartPlayer(module.data(), module.size()); }
  // Mixed into the accumulator only, where the tests read the voices' sums.
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) mixer.MixTick();
  }
};

// The mixer frequency that a period gives, which is how the tests read back a period.
inline uint32_t FrequencyOf(uint32_t period) { return music::kPaulaClock / period; }

}  // namespace testsupport
