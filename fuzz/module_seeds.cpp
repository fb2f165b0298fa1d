// module_seeds.cpp -- writes the module fuzz target's seed corpus: small modules that between
// them use every program command, pattern ends, speed changes and transposes, a hostile one,
// a truncated one, and the show's song.
//   module_seeds DIR
#include <cstdio>
#include <string>
#include <vector>

#include "data/embedded_assets.h"
#include "testing/fc14_fixture.h"

namespace {

using testsupport::ModuleBuilder;

// Builds eight named modules in memory and writes each non-empty one as a .fc14 file into the
// directory given on the command line. OneInstrument and Sequence fill a ModuleBuilder with
// entries, patterns and programs, let AddSounds supply the samples and waveforms, and call Build
// for the bytes; the other seeds come from the test fixture and the embedded song. The whole list
// is built before the first file is opened, and the first failed write ends the run.
void AddSounds(ModuleBuilder& m) {
  m.samples[0] = {64, 0, 16};
  m.samples[1] = {0, 0, 4};
  m.waveformLengths[0] = 16;
  m.waveformLengths[1] = 8;
  // Since 29 is odd, the truncated product takes 256 different values before it repeats; i = 9
  // gives 261, which is stored as 5.
  for (uint32_t i = 0; i < m.SampleBytes(); ++i) m.sampleData.push_back(static_cast<uint8_t>(i * 29));
}

// One voice playing a few notes on one instrument with the given programs.
std::vector<uint8_t> OneInstrument(std::vector<uint8_t> frequencyProgram,
                                   std::vector<uint8_t> volumeProgram) {
  ModuleBuilder m;
  m.AddSoloEntry(m.AddPattern({{24, 0}, {0, 0}, {36, 0x80}, {0, 5}, {30, 0x40}}), 0, 2);
  m.frequencySequences.push_back(ModuleBuilder::Padded(frequencyProgram, 0));
  // These five bytes come before the caller's volume program, so its first byte lands at offset 5
  // of the sequence.
  std::vector<uint8_t> volume = {1, 0, 4, 3, 2};
  volume.insert(volume.end(), volumeProgram.begin(), volumeProgram.end());
  m.volumeSequences.push_back(ModuleBuilder::Padded(volume, 0));
  AddSounds(m);
  return m.Build();
}

// Several entries with speeds, transposes and an early pattern end.
std::vector<uint8_t> Sequence() {
  ModuleBuilder m;
  // The six entries go through the three patterns added below twice, by e % 3. The second track
  // value climbs from -12 to 13 in steps of five, and the third alternates between 0 and 1 from
  // voice to voice.
  for (int e = 0; e < 6; ++e) {
    testsupport::Entry entry;
    for (int v = 0; v < 4; ++v) {
      entry.tracks[v] = {static_cast<uint8_t>(e % 3), static_cast<int8_t>(e * 5 - 12),
                         static_cast<int8_t>(v % 2)};
    }
    // Gives the speeds 1, 0, 3, 0, 5, 0, so every odd entry carries a zero.
    entry.speed = static_cast<uint8_t>(e % 2 ? 0 : 1 + e);
    m.entries.push_back(entry);
  }
  m.AddPattern({{12, 0}, {0, 0x81}, {0, 0x20}, {48, 1}});
  // The marker in the second row is the early pattern end.
  m.AddPattern({{1, 1}, {music::kPatternEndMarker, 0}});
  m.AddPattern({{60, 0xC0}, {0, 0x9F}, {0, 0x21}});
  m.AddFrequencySequence({music::kCmdSetSound, 10, 0, 3, 7, music::kCmdLoop, 3});
  m.AddFrequencySequence({music::kCmdSetSound, 0, music::kCmdChangeSound, 11, 0x80 | 20, music::kCmdEnd});
  m.AddVolumeSequence({2, 0, 1, 2, 0}, {0x30, 0x20, music::kCmdSustain, 3, 0x10, music::kCmdEnd});
  m.AddVolumeSequence({1, 1, 0, 0, 0}, {0x3F, music::kCmdBendOrSlide, 0x81, 4, music::kCmdLoop, 5});
  AddSounds(m);
  m.extraSequenceBytes = 5;
  return m.Build();
}

// Samples longer than the store, repeats past it, programs that loop on themselves.
std::vector<uint8_t> Hostile() { return testsupport::HostileModule(2048); }

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Binary mode keeps the bytes unchanged on platforms that translate line ends. An existing file
  // of the same name is replaced, but a missing directory is not created and makes the open fail.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // too, because buffered bytes may reach the disk only at that point.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count exits with 2, while a failed write exits with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: module_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // This copy feeds two seeds: the song in full and its first 400 bytes. A song shorter than 400
  // bytes is taken whole there, which keeps the end iterator inside the vector.
  const std::vector<uint8_t> song(data::kAsset_song_fc14,
                                  data::kAsset_song_fc14 + data::kAsset_song_fc14_size);
  struct Seed {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Seed seeds[] = {
      {"busy", testsupport::BusyModule()},
      {"sequence", Sequence()},
      {"hostile", Hostile()},
      {"frequency_commands", OneInstrument({music::kCmdSetSound,
                                            10,
                                            0,
                                            music::kCmdVibrato,
                                            2,
                                            5,
                                            0,
                                            music::kCmdBendOrSlide,
                                            2,
                                            6,
                                            12,
                                            music::kCmdSustain,
                                            2,
                                            music::kCmdChangeSound,
                                            11,
                                            7,
                                            music::kCmdSilence,
                                            0,
                                            0,
                                            music::kCmdLoop,
                                            0},
                                           {0x30, music::kCmdEnd})},
      {"frequency_jump",
       OneInstrument({music::kCmdSetSound, 0, 0, music::kCmdJump, 0}, {0x20, 0x28, music::kCmdLoop, 5})},
      {"volume_commands", OneInstrument({music::kCmdSetSound, 1, 0x80 | 40, music::kCmdEnd},
                                        {0x10, music::kCmdSustain, 2, music::kCmdBendOrSlide, 2, 8, 0x3F,
                                         music::kCmdBendOrSlide, 0x82, 3, music::kCmdLoop, 5})},
      {"song", song},
      {"song_truncated",
       std::vector<uint8_t>(song.begin(), song.begin() + (song.size() < 400 ? song.size() : 400))},
  };
  for (const Seed& seed : seeds) {
    // An empty embedded song would make both song seeds empty; they are passed over and leave no
    // zero-length files.
    if (seed.bytes.empty()) continue;
    // Seeds written before a failure stay in the directory.
    if (!Write(dir + "/" + seed.name + ".fc14", seed.bytes)) {
      std::fprintf(stderr, "module_seeds: cannot write into %s\n", dir.c_str());
      return 1;
    }
  }
  return 0;
}
