// song_test.cpp -- the show's song: the committed module is what data/song builds and keeps the
// loader's limits; the module builder's layout and the song text compiler's encodings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/embedded_assets.h"
#include "music/fc14_player.h"
#include "music/mixer.h"
#include "music/module_check.h"
#include "testing/fc14_fixture.h"
#include "tools/makesong/module_builder.h"
#include "tools/makesong/song_source.h"

namespace {

using tools::BuildModule;
using tools::CompiledSong;
using tools::CompileSong;
using tools::ModuleContents;

// A file that can't be opened yields an empty vector, not an error, so callers notice a missing
// file by an emptiness check or a failed comparison. Binary mode keeps line endings and control
// bytes as they are on disk, which the byte-for-byte comparisons depend on.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Both paths start at INTRO_SOURCE_DIR, so the tests read the files in the source tree and not
// copies beside the test program.
const std::string kSongPath = std::string(INTRO_SOURCE_DIR) + "/data/song/song.txt";
const std::string kModulePath = std::string(INTRO_SOURCE_DIR) + "/data/assets/song.fc14";

// Reads a big-endian value. Each byte is widened to uint32_t before its shift, because a plain
// byte would be promoted to int and a top byte of 0x80 or more would run into the sign bit.
// Nothing checks the range: at + 3 must lie inside m.
uint32_t U32(const std::vector<uint8_t>& m, size_t at) {
  return uint32_t{m[at]} << 24 | uint32_t{m[at + 1]} << 16 | uint32_t{m[at + 2]} << 8 | m[at + 3];
}
// The two-byte counterpart of U32, with the same demand that at + 1 lies inside m.
uint32_t U16(const std::vector<uint8_t>& m, size_t at) { return uint32_t{m[at]} << 8 | m[at + 1]; }

// >>the show's song

TEST(ShowSong, SourceBuildsTheCommittedModuleByteForByte) {
  const std::vector<uint8_t> text = ReadBytes(kSongPath);
  ASSERT_FALSE(text.empty()) << kSongPath;
  CompiledSong song;
  std::string error;
  ASSERT_TRUE(CompileSong(std::string(text.begin(), text.end()), "song.txt", &song, &error)) << error;
  // CompileSong still returns true when it has only warnings, so they are turned into failures
  // here: the show's own song has to compile without any.
  for (const std::string& w : song.warnings) ADD_FAILURE() << w;
  const std::vector<uint8_t> built = BuildModule(song.contents, &error);
  ASSERT_FALSE(built.empty()) << error;
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both modules byte by byte. A
  // missing module file reads as empty and fails here too, since built is known to hold something.
  EXPECT_TRUE(built == ReadBytes(kModulePath))
      << "rebuild with: makesong data/song/song.txt --out data/assets/song.fc14";
}

TEST(ShowSong, TheBuildEmbedsTheCommittedModule) {
  // This compares the array linked into the program with the file on disk; the two differ when the
  // module was rebuilt but the embedded copy was not generated again.
  const std::vector<uint8_t> embedded(data::kAsset_song_fc14,
                                      data::kAsset_song_fc14 + data::kAsset_song_fc14_size);
  EXPECT_TRUE(embedded == ReadBytes(kModulePath)) << "re-run the cmake configure step";
}

TEST(ShowSong, KeepsTheLoadersLimits) {
  const std::vector<uint8_t> m = ReadBytes(kModulePath);
  const music::ModuleVerdict verdict = music::CheckModule(m.data(), m.size());
  EXPECT_TRUE(verdict.accepted) << verdict.reason;

  const tools::ModuleLayout l = tools::ReadModuleLayout(m);
  // A sequence entry takes 13 bytes: three for each of the four voices and a speed byte at the
  // end.
  EXPECT_EQ(l.sequenceBytes % 13, 0u);
  EXPECT_GE(l.sequenceBytes / 13, 1u);
  EXPECT_LE(l.sequenceBytes / 13, 256u);
  // Patterns, frequency sequences and volume sequences are all stored in blocks of 64 bytes, so
  // the same two checks serve the three tables.
  for (uint32_t bytes : {l.patternBytes, l.frequencyBytes, l.volumeBytes}) {
    EXPECT_EQ(bytes % 64, 0u);
    EXPECT_LE(bytes / 64, 255u);
  }
  uint32_t sampleBytes = 0;
  for (int i = 0; i < 10; ++i) {
    // The ten sample descriptors start at byte 40 and take six bytes each: length in words, loop
    // start in bytes, loop length in words. The last one ends at byte 99, just before the waveform
    // lengths.
    const uint32_t words = U16(m, 40 + 6 * i);
    // A used sample takes its data and two more bytes, so 4 words count as 10 bytes. Slots of one
    // word or less add nothing to the sum.
    if (words > 1) sampleBytes += 2 * words + 2;
  }
  EXPECT_EQ(l.waveformOffset, l.sampleOffset + sampleBytes)
      << "the loader expects waveforms after the samples";
  EXPECT_LT(l.soundBytes, 81920u) << "one byte after the last waveform must stay readable";
  // soundBytes leaves out the look-ahead byte, so the file must be at least one byte longer than
  // the samples and waveforms together.
  EXPECT_GE(m.size(), l.sampleOffset + l.soundBytes + 1);
}

// One loop of the song through the replayer: no clipped samples, and no note pinned at an end
// of the period range (113 or 3424), where the replayer would clamp it.
TEST(ShowSong, PlaysOneLoopUnclippedWithinThePeriodRange) {
  const std::vector<uint8_t> m = ReadBytes(kModulePath);
  testsupport::PlayerFixture f;
  f.StartPlayer(m);
  int16_t samples[music::kTickSamples];
  // Each entry lasts 32 rows and each row lasts speed ticks, so 4 entries at speed 3 would take
  // 384 ticks. The speed is read once, after StartPlayer, and used for the whole song.
  const uint32_t ticks = (f.player.song.entryCount) * 32 * f.player.song.speed;
  int clipped = 0, pinned = 0;
  for (uint32_t t = 0; t < ticks; ++t) {
    f.music->RenderTick(samples);
    // A sample at either full-scale value counts as clipped, so even a peak that just touches the
    // limit fails the test.
    for (int16_t s : samples) clipped += s == 32767 || s == -32767;
    for (const music::MixerVoice& v : f.mixer.voices) {
      // Frequency is the clock divided by the period, so the comparisons run the other way round:
      // the shortest period, 113, gives the highest frequency. Voices that are inactive or silent
      // are skipped, since their pitch can't be heard.
      pinned += v.active && v.volume > 0 &&
                (v.frequency >= music::kPaulaClock / 113 || v.frequency <= music::kPaulaClock / 3424);
    }
  }
  EXPECT_EQ(clipped, 0);
  EXPECT_EQ(pinned, 0);
  // After exactly this many ticks the player must still be on the last entry. A wrong tick count
  // would leave it elsewhere, and the two counters above would then have covered something other
  // than one loop.
  EXPECT_EQ(f.player.song.songPosition, f.player.song.entryCount - 1) << "a loop ends on the last entry";
}

// >>module builder

ModuleContents SmallContents() {
  // A small valid module that the builder tests share. The four tables differ in size (26, 192, 64
  // and 128 bytes), so swapped header fields would show up in the checks.
  ModuleContents c;
  c.sequence.resize(2);
  c.sequence[0][12] = 3;
  c.patterns.resize(3);
  c.frequencySequences.resize(1);
  c.volumeSequences.resize(2);
  c.samples[0].data = {1, 2, 3, 4, 5, 6, 7, 8};  // 4 words
  // The loop starts at byte 4 and runs for 2 words, ending exactly at byte 8, the end of the
  // sample. One more word would pass it, which the refusal test uses.
  c.samples[0].loopStartBytes = 4;
  c.samples[0].loopLengthWords = 2;
  c.samples[2].data = std::vector<int8_t>(6, -1);  // slot 1 stays empty
  c.waveforms.push_back(std::vector<int8_t>(16, 9));
  c.waveforms.push_back(std::vector<int8_t>(4, -9));
  return c;
}

TEST(ModuleBuilder, WritesTheHeaderBigEndianWithTheLoadersOffsets) {
  std::string error;
  const std::vector<uint8_t> m = BuildModule(SmallContents(), &error);
  ASSERT_FALSE(m.empty()) << error;
  EXPECT_EQ(std::string(m.begin(), m.begin() + 4), "FC14");
  // The tables follow the 180-byte header without gaps: patterns at 206, frequency sequences at
  // 398, volume sequences at 462 and samples at 590. The waveforms come after two padded samples
  // of 10 and 8 bytes, at 608.
  const uint32_t patterns = 180 + 26, freqs = patterns + 3 * 64, vols = freqs + 64, samples = vols + 2 * 64;
  const struct {
    size_t at;
    uint32_t value;
  } fields[] = {{4, 26},     {8, patterns}, {12, 192},
                {16, freqs}, {20, 64},      {24, vols},
                {28, 128},   {32, samples}, {36, samples + (8 + 2) + (6 + 2)}};
  for (const auto& f : fields) EXPECT_EQ(U32(m, f.at), f.value) << "header offset " << f.at;
  // These two bytes are read directly, so the byte order is checked without relying on U32.
  EXPECT_EQ(m[4], 0);  // most significant byte first
  EXPECT_EQ(m[7], 26);
  EXPECT_EQ(m[180 + 12], 3) << "entry 0's speed byte";
}

TEST(ModuleBuilder, DescribesSamplesAndWaveformsInWords) {
  std::string error;
  const std::vector<uint8_t> m = BuildModule(SmallContents(), &error);
  ASSERT_FALSE(m.empty()) << error;
  // The loop start stays in bytes while both lengths are in words. Slot 2 has data but no loop set
  // and gets a loop length of 1, whereas the empty slots 1 and 9 are all zero.
  const struct {
    int slot;
    uint32_t words, loopStart, loopWords;
  } descriptors[] = {{0, 4, 4, 2}, {1, 0, 0, 0}, {2, 3, 0, 1}, {9, 0, 0, 0}};
  for (const auto& d : descriptors) {
    EXPECT_EQ(U16(m, 40 + 6 * d.slot), d.words) << "sample " << d.slot;
    EXPECT_EQ(U16(m, 42 + 6 * d.slot), d.loopStart) << "sample " << d.slot;
    EXPECT_EQ(U16(m, 44 + 6 * d.slot), d.loopWords) << "sample " << d.slot;
  }
  // From byte 100 on there is one byte per waveform, its length in words: 16 bytes give 8 and 4
  // bytes give 2. The next byte is zero because there is no third waveform.
  EXPECT_EQ(m[100], 8);
  EXPECT_EQ(m[101], 2);
  EXPECT_EQ(m[102], 0);
  // Each sample is followed by the two bytes the loader counts, then come the waveforms and
  // the one byte the mixer reads past the last of them.
  const uint32_t samples = U32(m, 32);
  // Sample 0 fills bytes 0 to 7 and its padding 8 and 9, sample 2 fills 10 to 15 and its padding
  // 16 and 17, so the first waveform begins at 18. The empty slot 1 takes no room, not even
  // padding.
  EXPECT_EQ(m[samples + 7], 8);
  EXPECT_EQ(m[samples + 8], 0);
  EXPECT_EQ(static_cast<int8_t>(m[samples + 10]), -1);
  EXPECT_EQ(m[samples + 18], 9);
  EXPECT_EQ(m.size(), samples + 18 + 16 + 4 + 1);
  EXPECT_EQ(tools::ReadModuleLayout(m).soundBytes, 18u + 16 + 4);
  EXPECT_TRUE(music::CheckModule(m.data(), m.size()).accepted)
      << music::CheckModule(m.data(), m.size()).reason;
}

// Two more samples, so that the sample data (38 bytes so far) reaches 40 042 + lastBytes.
void FillStore(ModuleContents* c, size_t lastBytes) {
  // The 38 bytes are 10 + 8 for the padded samples and 16 + 4 for the waveforms. Two more samples
  // add their data and two bytes each: 38 + 40 002 + lastBytes + 2.
  c->samples[3].data.resize(40000);
  c->samples[4].data.resize(lastBytes);
}

TEST(ModuleBuilder, RefusesContentsBeyondTheLoadersLimits) {
  // Each entry breaks one rule, mostly by the smallest step past the limit. The waveform lengths
  // occupy header bytes 100 to 179, so 80 fit and 81 do not; the lengthened repeat ends at 4 + 2 *
  // 3 = 10, past the 8 bytes of its sample.
  const struct {
    const char* name;
    void (*spoil)(ModuleContents*);
  } cases[] = {
      {"no entries", [](ModuleContents* c) { c->sequence.clear(); }},
      {"257 entries", [](ModuleContents* c) { c->sequence.resize(257); }},
      {"256 patterns", [](ModuleContents* c) { c->patterns.resize(256); }},
      {"256 volume sequences", [](ModuleContents* c) { c->volumeSequences.resize(256); }},
      {"odd waveform", [](ModuleContents* c) { c->waveforms[0].resize(15); }},
      {"129-word waveform", [](ModuleContents* c) { c->waveforms[0].resize(258); }},
      {"81 waveforms", [](ModuleContents* c) { c->waveforms.resize(81, std::vector<int8_t>(4)); }},
      {"repeat past the sample", [](ModuleContents* c) { c->samples[0].loopLengthWords = 3; }},
      {"store overflow", [](ModuleContents* c) { FillStore(c, 41878); }},
      {"65536-byte sample", [](ModuleContents* c) { c->samples[3].data.resize(65536); }},
  };
  for (const auto& k : cases) {
    // Every case starts from a fresh valid module and an empty error, so a refusal can come only
    // from the one change, and the message only from this call.
    ModuleContents c = SmallContents();
    k.spoil(&c);
    std::string error;
    EXPECT_TRUE(BuildModule(c, &error).empty()) << k.name;
    EXPECT_FALSE(error.empty()) << k.name;
  }
  ModuleContents full = SmallContents();
  // One word less than the overflowing case above, which comes to 81 920 bytes, so the two
  // together pin the limit from both sides.
  FillStore(&full, 41876);  // 81 918 bytes: the look-ahead byte still fits
  std::string error;
  EXPECT_FALSE(BuildModule(full, &error).empty()) << error;
}

// >>song text compiler

const char kPrelude[] =
    "waveform w square 4\n"
    "sample k kick ms=10\n"
    "freq f\n"
    "  E2 w 0 E1\n"
    "instrument i freq=f\n"
    "  40 E1\n"
    "pattern p\n"
    "--- *32\n";
// One entry that plays pattern p on all four voices. It goes after the blocks under test, so the
// line numbers in their messages depend on kPrelude alone.
const char kSequence[] = "sequence\n  p | p | p | p | speed 3\n";

// Counts line ends, so text appended after a string that ends in a newline starts at this number
// plus one. kPrelude has 8 lines, which puts the first line of a test's own blocks at 9.
int CountLines(const char* text) {
  return static_cast<int>(std::count(text, text + std::strlen(text), '\n'));
}

// A function that returns a value can't use ASSERT, so after a failed compile the song is still
// returned. Callers fetch their blocks with at(), which throws on a missing one instead of reading
// out of bounds.
CompiledSong Compile(const std::string& blocks) {
  CompiledSong song;
  std::string error;
  EXPECT_TRUE(CompileSong(kPrelude + blocks + kSequence, "t", &song, &error)) << error;
  return song;
}

TEST(SongSource, NamesNotesByTablePosition) {
  // A position is 12 times the octave plus the semitone: G#2 is 24 + 8 = 32 and G-9 is 108 + 7 =
  // 115. Unknown letters, lower case and a missing or two-digit octave give -1.
  const struct {
    const char* name;
    int position;
  } notes[] = {{"C-0", 0},   {"C-1", 12}, {"G#2", 32}, {"A-2", 33}, {"B-3", 47},
               {"G-9", 115}, {"H-2", -1}, {"c-2", -1}, {"C-", -1},  {"C-10", -1}};
  for (const auto& n : notes) EXPECT_EQ(tools::NotePosition(n.name), n.position) << n.name;
}

TEST(SongSource, EncodesFrequencyProgramsWithLabelsAndSoundNumbers) {
  const CompiledSong song = Compile(
      "freq arp\n"
      "  E2 w 0\n"
      "  up: 4 7 # a comment\n"
      "  E4 k fix C-3 E8 2 EA -3 10 0 E3 1 2 0 E9 0\n"
      "  E7 f E0 up\n");
  // kPrelude's program f has index 0, so arp is at 1.
  const tools::ModuleBlock& b = song.contents.frequencySequences.at(1);
  // Sounds are numbered samples first: k is 0, and w, the first waveform, is 10, after the ten
  // sample slots. A fixed note is its table position with 0x80 set, -3 becomes 0xFD, and the label
  // up stands for offset 3, because E2 w 0 takes three bytes. The closing E1 is added by the
  // compiler.
  const std::vector<uint8_t> expected = {0xE2, 10,   0,    4,  7,    0xE4, 0,    0x80 | 36, 0xE8,
                                         2,    0xEA, 0xFD, 10, 0,    0xE3, 1,    2,         0,
                                         0xE9, 0,    0,    0,  0xE7, 0,    0xE0, 3,         0xE1};
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + expected.size()), expected);
  EXPECT_EQ(b[63], 0xE1) << "padded with the end command";
}

TEST(SongSource, EncodesInstrumentHeadersAndVolumeLoopsFromTheBlockStart) {
  const CompiledSong song = Compile(
      "instrument lead freq=f speed=2 vibrato=3,4,5\n"
      "  10 EA 1 20 E8 4\n"
      "  again: 30 E0 again\n");
  const tools::ModuleBlock& b = song.contents.volumeSequences.at(1);
  // The first five bytes are the header: speed, frequency program and the three vibrato values.
  // The label counts from the start of the block, header included, so again is 5 + 6 = 11.
  const std::vector<uint8_t> expected = {2, 0, 3, 4, 5, 10, 0xEA, 1, 20, 0xE8, 4, 30, 0xE0, 11, 0xE1};
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + expected.size()), expected);
}

TEST(SongSource, PutsThePortamentoSpeedIntoTheNextRow) {
  const CompiledSong song = Compile(
      "pattern q\n"
      "C-2 i up 3 *4\n"
      "--- down 2\n"
      "---\n"
      "--- stop *2\n"
      "G#1 i *24\n");
  const tools::ModuleBlock& b = song.contents.patterns.at(1);
  // Two bytes per row. A portamento sets 0x80 in its own row and puts the speed in the next one,
  // with 0x20 added for down: up 3 gives 3, down 2 gives 0x22. In a repeated row only the first
  // copy carries the note and the command, so the second row of "*4" is free to take the speed.
  const std::vector<uint8_t> expected = {24, 0x80, 0, 3, 0, 0, 0, 0, 0, 0x80, 0, 0x22, 0, 0x40, 0, 0, 20, 0};
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + expected.size()), expected);
}

TEST(SongSource, EncodesSequenceEntriesWithSignedTransposes) {
  const CompiledSong song = Compile("");
  CompiledSong two;
  std::string error;
  ASSERT_TRUE(
      CompileSong(std::string(kPrelude) + "sequence\n p 5 1 | p -2 | p 0 -1 | p\n p | p | p | p | speed 6\n",
                  "t", &two, &error))
      << error;
  ASSERT_EQ(two.contents.sequence.size(), 2u);
  // Three bytes per voice: pattern, note transpose and sound transpose. Negative values are stored
  // as two's complement, -2 as 0xFE and -1 as 0xFF, and the speed byte stays 0 where the source
  // names none.
  const tools::ModuleEntry expected = {0, 5, 1, 0, 0xFE, 0, 0, 0, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(two.contents.sequence[0], expected);
  EXPECT_EQ(two.contents.sequence[1][12], 6);
  EXPECT_EQ(song.contents.sequence.at(0)[12], 3);
}

TEST(SongSource, ReportsMistakesWithTheirLine) {
  const struct {
    const char* blocks;
    const char* message;
  } cases[] = {
      {"freq g\n  E2 w E1\n", "t:10: E2 must be followed by the transpose of its tick, not 'E1'"},
      {"freq g\n  E2 w\n", "ends without the transpose"},
      {"freq g\n  -12\n", "a transpose must be a number from 0 to 127"},
      {"freq g\n  E2 nothing 0\n", "unknown sound 'nothing'"},
      {"freq g\n  E0 nowhere\n", "unknown label 'nowhere'"},
      {"instrument j freq=f\n  64\n", "a volume must be a number from 0 to 63"},
      {"instrument j freq=f\n  EA -1 4\n", "slides only rise"},
      {"instrument j freq=missing\n  1\n", "unknown frequency program 'missing'"},
      {"pattern q\n--- *31\n", "has 31 rows, not 32"},
      {"pattern q\nC-2 i up 3\nC-2 i *31\n", "t:10: a portamento needs an empty row after it"},
      {"pattern q\nC-2\n", "missing instrument"},
      {"pattern q\nC-0 i *32\n", "not a playable note"},
      {"pattern p\n--- *32\n", "'p' is defined twice"},
  };
  for (const auto& k : cases) {
    CompiledSong song;
    std::string error;
    EXPECT_FALSE(CompileSong(kPrelude + std::string(k.blocks) + kSequence, "t", &song, &error)) << k.blocks;
    // The message only has to occur somewhere in the error, so most cases leave the line prefix
    // open.
    EXPECT_NE(error.find(k.message), std::string::npos) << error;
  }
}

TEST(SongSource, WarnsAboutNotesBeyondThePlayableTable) {
  CompiledSong song;
  std::string error;
  ASSERT_TRUE(
      CompileSong(std::string(kPrelude) + "pattern high\nB-3 i *32\nsequence\n high 1 | high | p | p\n", "t",
                  &song, &error))
      << error;
  // B-3 is position 47, and the transpose of voice 0 lifts it to 48. Voice 1 plays the same
  // pattern untransposed and is not reported, and the 32 equal rows give one warning, not 32.
  ASSERT_EQ(song.warnings.size(), 1u);
  // At the sequence entry's line, naming the pattern row's line too.
  const int entryLine = CountLines(kPrelude) + 4;
  const std::string expected = "t:" + std::to_string(entryLine) +
                               ": warning: entry 0 voice 0 plays pattern 'high', row 0 (line " +
                               std::to_string(entryLine - 2) + "): ";
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the wording free.
  EXPECT_EQ(song.warnings[0].rfind(expected, 0), 0u) << song.warnings[0];
}

}  // namespace
