// fc14_player_test.cpp -- the module loader and the sequencer: what a load puts in the stores,
// and how ticks walk rows, patterns and song positions and start notes.
#include "music/fc14_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/embedded_assets.h"
#include "music/mixer.h"
#include "testing/fc14_fixture.h"

namespace {

using testsupport::ModuleBuilder;

// Builds small modules in memory, loads them into a player and compares its fields with values
// worked out by hand. The loader tests look at the stores right after StartPlayer; the sequencer
// tests then advance time with Ticks and look at the song and its four voices. A load leaves the
// song one step before its beginning, so the first tick is what enters entry 0. Both fixtures draw
// player, mixer, StartPlayer and Ticks from PlayerFixture, and a second StartPlayer in one test
// reloads the same player.
class Fc14Loader : public ::testing::Test, public testsupport::PlayerFixture {};
class Fc14Sequencer : public ::testing::Test, public testsupport::PlayerFixture {};

// --- Loader.

// The shape of the show's module: 28 entries, 34 patterns, 10 sequences of each kind, three
// samples and 48 waveforms.
ModuleBuilder ShowShapedModule() {
  ModuleBuilder m;
  for (int i = 0; i < 28; ++i) {
    testsupport::Entry entry;
    // Voice v of entry i plays pattern i + v, so the last entry's last voice names pattern 27 + 3
    // = 30, which the loader test looks up.
    for (int v = 0; v < 4; ++v) entry.tracks[v] = {static_cast<uint8_t>(i + v), 0, 0};
    // Only the first entry sets a speed; a zero in the later ones leaves the current speed alone.
    entry.speed = i == 0 ? 3 : 0;
    m.entries.push_back(entry);
  }
  for (int i = 0; i < 34; ++i) m.AddPattern({{static_cast<uint8_t>(i + 1), 0}});
  for (int i = 0; i < 10; ++i)
    m.AddFrequencySequence({music::kCmdSetSound, static_cast<uint8_t>(i), 0, music::kCmdEnd});
  for (int i = 0; i < 10; ++i) m.AddVolumeSequence({}, {static_cast<uint8_t>(i), music::kCmdEnd});
  m.samples[0] = {1664, 0, 1};
  m.samples[1] = {2048, 0, 1};
  m.samples[2] = {1859, 0, 1};
  const uint8_t tail[8] = {16, 8, 16, 16, 8, 8, 16, 8};
  // The lengths are in words: 32 waveforms of 16, 8 of 8 and a tail adding up to 96 words give
  // 1024 + 128 + 192 = 1344 bytes.
  for (int w = 0; w < 48; ++w) m.waveformLengths[w] = w < 32 ? 16 : w < 40 ? 8 : tail[w - 40];
  // The fill runs from 1 to 97 and is never zero, so a copied byte can be told from a store byte
  // that was left clear.
  for (uint32_t i = 0; i < m.SampleBytes(); ++i) m.sampleData.push_back(static_cast<uint8_t>(1 + i % 97));
  m.sampleData.insert(m.sampleData.end(), 100, 0x55);  // past the sample data: never copied
  return m;
}

TEST_F(Fc14Loader, ReadsTheShowShapedModule) {
  const ModuleBuilder builder = ShowShapedModule();
  const std::vector<uint8_t> module = builder.Build();
  // The header the builder wrote is the worked example's.
  const uint32_t header[] = {364, 544, 2176, 2720, 640, 3360, 640, 4000, 15148};
  // The fields are 32-bit big-endian numbers from byte 4 on, lengths alternating with offsets. 28
  // entries of 13 bytes make 364, and patterns follow at 544; 34 * 64 = 2176 leads to 2720, and
  // two groups of 10 * 64 = 640 lead to 3360 and 4000. The samples take 11 148 bytes, which puts
  // the waveforms at 15 148.
  for (int i = 0; i < 9; ++i) {
    const uint8_t* p = &module[4 + 4 * i];
    EXPECT_EQ(uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3], header[i]) << "header field " << i;
  }

  StartPlayer(module);
  const music::Fc14Song& song = player.song;
  const music::Fc14Stores& stores = player.stores;
  EXPECT_EQ(song.entryCount, 28u);
  EXPECT_EQ(song.patternCount, 34);
  EXPECT_EQ(song.frequencySequenceCount, 10);
  EXPECT_EQ(song.volumeSequenceCount, 10);
  EXPECT_EQ(song.speed, 3);
  EXPECT_EQ(song.tickCounter, 1);
  // One past the last entry: the first tick steps the song, and the step wraps to entry 0.
  EXPECT_EQ(song.songPosition, 28u);

  EXPECT_EQ(stores.sounds[0].start, 0u);
  // A sample takes two bytes a word and two more after it: 1664 * 2 + 2 = 3330, then 2048 * 2 + 2
  // more gives 7428, and 1859 * 2 + 2 more gives 11 148. The seven empty samples add nothing, so
  // sounds 3 to 9 share their start with the first waveform, sound 10.
  EXPECT_EQ(stores.sounds[1].start, 3330u);
  EXPECT_EQ(stores.sounds[2].start, 7428u);
  for (int i = 3; i <= 10; ++i) EXPECT_EQ(stores.sounds[i].start, 11148u) << "sound " << i;
  EXPECT_EQ(stores.sounds[1].length, 2048);
  EXPECT_EQ(stores.sounds[1].loopLength, 1);
  // Sounds from 10 on are waveforms, packed without the two extra bytes: 32 of them at 16 words
  // take 32 * 32 bytes.
  EXPECT_EQ(stores.sounds[10 + 32].start, 11148u + 32 * 32);
  EXPECT_EQ(stores.sounds[10 + 47].length, 8);
  EXPECT_EQ(stores.sounds[10 + 48].start, 12492u);
  EXPECT_EQ(stores.sounds[10 + 79].start, 12492u);

  // 12 492 bytes copied, nothing after them.
  EXPECT_EQ(stores.samples[0], 1);
  EXPECT_EQ(stores.samples[12491], static_cast<int8_t>(1 + 12491 % 97));
  // The builder put 0x55 after the sample data, so a zero here shows that the copy stopped exactly
  // at the last byte the descriptors account for.
  EXPECT_EQ(stores.samples[12492], 0);

  EXPECT_EQ(stores.sequence[27].tracks[3].pattern, 30);
  EXPECT_EQ(stores.patterns[33 * 64], 34);
  EXPECT_EQ(stores.patterns[34 * 64], 0);
  EXPECT_EQ(stores.frequencySequences[9 * 64 + 1], 9);
  // A volume block opens with a five-byte header, so the program's first byte is at offset 5. A
  // frequency block has no header, and its second byte is at offset 1.
  EXPECT_EQ(stores.volumeSequences[9 * 64 + 5], 9);
  // Block 255 of both sequence stores holds an end command, though the module has just 10 blocks
  // of each kind.
  EXPECT_EQ(stores.volumeSequences[255 * 64], music::kCmdEnd);
  EXPECT_EQ(stores.frequencySequences[255 * 64], music::kCmdEnd);

  for (int v = 0; v < 4; ++v) {
    const music::PlayerVoice& voice = player.voices[v];
    EXPECT_EQ(voice.voiceIndex, v);
    // 64 is the end of a pattern of 32 two-byte rows, so each voice fetches a new entry on the
    // first tick instead of reading a row.
    EXPECT_EQ(voice.patternPosition, 64u);
    EXPECT_EQ(voice.volumeStepSpeed, 1);
    EXPECT_EQ(voice.volumeStepCounter, 1);
    EXPECT_EQ(voice.volumeProgram, music::kEndVolumeProgram);
    EXPECT_EQ(voice.frequencyProgram, music::kEndBlock);
    EXPECT_EQ(voice.note, 0);
  }
}

TEST_F(Fc14Loader, SoundRecordsFollowTheDescriptors) {
  ModuleBuilder m;
  m.AddSoloEntry(0);
  m.samples[0] = {4, 2, 3};
  m.samples[1] = {1, 0, 1};       // one word: no data, same start as the next
  m.samples[2] = {0x8000, 0, 0};  // 32 768 words or more: no data either
  m.samples[3] = {2, 0, 2};
  m.waveformLengths[0] = 200;  // clamped to 128 words
  m.waveformLengths[1] = 1;    // no data
  m.waveformLengths[2] = 3;
  const std::vector<uint8_t> module = m.Build();
  StartPlayer(module);
  const music::SoundRecord* sounds = player.stores.sounds;
  // Sample 0 takes 4 * 2 + 2 = 10 bytes, samples 1 and 2 none, sample 3 takes 2 * 2 + 2 = 6, which
  // gives 16. The first waveform is cut to 128 words, 256 bytes, and ends at 272; the next takes
  // none, and the third's 3 words end at 278.
  const uint32_t starts[] = {0, 10, 10, 10, 16, 16, 16, 16, 16, 16, 16, 272, 272, 278};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(sounds[i].start, starts[i]) << "sound " << i;
  EXPECT_EQ(sounds[0].loopStart, 2);
  EXPECT_EQ(sounds[0].loopLength, 3);
  // A sample or waveform that gets no data still keeps its stated length in the record; just the
  // start of the next sound shows that nothing was stored.
  EXPECT_EQ(sounds[2].length, 0x8000);
  EXPECT_EQ(sounds[10].length, 128);
  // A waveform loops over its whole length from the start, and the loop uses the clamped 128
  // words, not the 200 in the module.
  EXPECT_EQ(sounds[10].loopLength, 128);
  EXPECT_EQ(sounds[10].loopStart, 0);
  EXPECT_EQ(sounds[11].length, 1);
}

TEST_F(Fc14Loader, CountsAndLimits) {
  struct Case {
    const char* name;
    int entries;
    uint32_t extraSequenceBytes;
    int volumeBlocks;
    uint32_t wantEntries;
    int wantVolumeCount;
  };
  // Three entries and 12 spare bytes are 3 * 13 + 12 = 51 bytes, and 51 / 13 still gives 3. A
  // count of 256 volume blocks comes out as 0, so none of them may be stored, while 255 blocks
  // fill everything below the end block.
  const Case cases[] = {
      {"a remainder of the sequence length is ignored", 3, 12, 1, 3, 1},
      {"255 blocks keep the end block", 1, 0, 255, 1, 255},
      {"256 blocks wrap to none", 1, 0, 256, 1, 0},
      {"no more entries than the store holds", 300, 0, 1, 256, 1},
  };
  for (const Case& c : cases) {
    ModuleBuilder m;
    for (int i = 0; i < c.entries; ++i) m.AddSoloEntry(0);
    m.extraSequenceBytes = c.extraSequenceBytes;
    // The header bytes are 0x77 as well, because the check below reads the first byte of a block.
    for (int i = 0; i < c.volumeBlocks; ++i) m.AddVolumeSequence({0x77, 0x77, 0x77, 0x77, 0x77}, {0x77});
    StartPlayer(m.Build());
    EXPECT_EQ(player.song.entryCount, c.wantEntries) << c.name;
    EXPECT_EQ(player.song.volumeSequenceCount, c.wantVolumeCount) << c.name;
    // This must hold in every case, including the one with 256 blocks, where the module has a
    // block of its own for that place.
    EXPECT_EQ(player.stores.volumeSequences[255 * 64], music::kCmdEnd) << c.name;
    EXPECT_EQ(player.stores.volumeSequences[254 * 64], c.wantVolumeCount == 255 ? 0x77 : 0) << c.name;
    Ticks(200);  // plays within the stores
  }
}

TEST_F(Fc14Loader, BytesPastTheEndOfATruncatedModuleReadAsZero) {
  ModuleBuilder m = ShowShapedModule();
  std::vector<uint8_t> module = m.Build();
  module.resize(4000 + 100);  // 100 bytes of sample data left
  StartPlayer(module);
  // Byte 99 is the last one left, with the value 1 + 99 % 97 = 3; from byte 100 on the store must
  // hold zeros rather than memory beyond the vector.
  EXPECT_EQ(player.stores.samples[99], static_cast<int8_t>(1 + 99 % 97));
  EXPECT_EQ(player.stores.samples[100], 0);
  EXPECT_EQ(player.stores.sounds[2].start, 7428u);  // the descriptors are in the header

  // The length field occupies bytes 4 to 7, so half of it is gone and it reads as zero. With no
  // entries there is no speed byte either, and the speed becomes 3. The ticks that follow run a
  // song of no entries.
  module.resize(6);  // not even the sequence length
  StartPlayer(module);
  EXPECT_EQ(player.song.entryCount, 0u);
  EXPECT_EQ(player.song.speed, 3);
  Ticks(300);
}

TEST_F(Fc14Loader, ClearZeroesTheFlagsAndStores) {
  StartPlayer(ShowShapedModule().Build());
  player.Clear();
  EXPECT_EQ(player.initialised.load(), 0);
  EXPECT_EQ(player.playing.load(), 0);
  EXPECT_EQ(player.song.entryCount, 0u);
  // The voices lose even their own numbers and the stores their end blocks, so a player needs a
  // new load after Clear before it can play.
  EXPECT_EQ(player.voices[3].voiceIndex, 0);
  EXPECT_EQ(player.stores.volumeSequences[255 * 64], 0);
  EXPECT_EQ(player.stores.samples[0], 0);
}

TEST_F(Fc14Loader, AHostileModulePlaysInsideTheStores) {
  StartPlayer(testsupport::HostileModule(200000));

  const int8_t* store = player.stores.samples;
  // One tick at a time, since a later tick could move a voice on and hide a segment that had been
  // out of range.
  for (int tick = 0; tick < 400; ++tick) {
    Ticks(1);
    for (const music::MixerVoice& voice : mixer.voices) {
      // A voice may point at something other than the sample store; the bounds below have a
      // meaning only for those that point into it.
      if (voice.currentStart < store || voice.currentStart >= store + music::kSampleStoreSize) continue;
      // The segment and the byte after it stay inside the store.
      ASSERT_LT(voice.currentStart - store + voice.currentLength, int64_t{music::kSampleStoreSize})
          << "tick " << tick;
    }
  }
}

// --- Sequencer.

// Three entries, each playing its own pattern on every voice; the first pattern of voice 0 may
// carry a pattern-end marker.
ModuleBuilder ThreeEntrySong(int markerRow) {
  // Entry e gives voice v pattern 4 * e + v and a transpose of e, so a voice's pattern number
  // alone tells which entry it took: pattern 9 is voice 1 in entry 2. A negative markerRow means
  // no marker.
  ModuleBuilder m;
  for (int e = 0; e < 3; ++e) {
    testsupport::Entry entry;
    for (int v = 0; v < 4; ++v)
      entry.tracks[v] = {static_cast<uint8_t>(4 * e + v), static_cast<int8_t>(e), 0};
    m.entries.push_back(entry);
  }
  for (int p = 0; p < 12; ++p) m.AddPattern({});
  // A row is two bytes, note first, so the marker replaces the note byte of its row.
  if (markerRow >= 0) m.patterns[0][2 * markerRow] = music::kPatternEndMarker;
  return m;
}

TEST_F(Fc14Sequencer, TicksDoNothingUntilPlaying) {
  const std::vector<uint8_t> module = ThreeEntrySong(-1).Build();
  StartPlayer(module);
  // Each of the two flags is cleared in turn while the other stays set, which shows that a tick
  // needs both.
  player.playing.store(0);
  Ticks(5);
  EXPECT_EQ(player.song.tickCounter, 1);
  EXPECT_EQ(player.voices[0].patternPosition, 64u);
  player.playing.store(1);
  player.initialised.store(0);
  Ticks(5);
  EXPECT_EQ(player.song.tickCounter, 1);
}

TEST_F(Fc14Sequencer, TheFirstTickReadsRowZeroOfEntryZero) {
  StartPlayer(ThreeEntrySong(-1).Build());
  Ticks(1);
  EXPECT_EQ(player.song.songPosition, 0u);
  // The counter went from 1 to 0, which made this a row tick, and was reloaded with the speed of
  // 3. The position is 2 because one two-byte row has been read.
  EXPECT_EQ(player.song.tickCounter, 3);
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(player.voices[v].pattern, v);
    EXPECT_EQ(player.voices[v].patternPosition, 2u);
    EXPECT_EQ(player.voices[v].noteTranspose, 0);
  }
}

TEST_F(Fc14Sequencer, EachEntryLastsThirtyTwoRowsAndTheSongWraps) {
  StartPlayer(ThreeEntrySong(-1).Build());
  struct Step {
    int tick;
    uint32_t songPosition;
  };
  // At speed 3 an entry lasts 32 * 3 = 96 ticks, so entries begin at ticks 1, 97 and 193, and the
  // wrap comes at 289. The steps name absolute ticks; the loop runs just the difference to the
  // last one.
  const Step steps[] = {{1, 0}, {96, 0}, {97, 1}, {192, 1}, {193, 2}, {289, 0}, {385, 1}};
  int done = 0;
  for (const Step& step : steps) {
    Ticks(step.tick - done);
    done = step.tick;
    EXPECT_EQ(player.song.songPosition, step.songPosition) << "tick " << step.tick;
    EXPECT_EQ(player.voices[2].pattern, 4 * step.songPosition + 2) << "tick " << step.tick;
    EXPECT_EQ(player.voices[2].noteTranspose, static_cast<int8_t>(step.songPosition));
  }
}

TEST_F(Fc14Sequencer, AnEntrysSpeedByteChangesTheSpeedAtOnce) {
  ModuleBuilder m = ThreeEntrySong(-1);
  m.entries[1].speed = 5;
  StartPlayer(m.Build());
  Ticks(97);
  EXPECT_EQ(player.song.speed, 5);
  // The counter is reloaded after the new speed is taken, so the row that enters the entry already
  // lasts 5 ticks.
  EXPECT_EQ(player.song.tickCounter, 5);
  Ticks(32 * 5);
  EXPECT_EQ(player.song.songPosition, 2u);
  EXPECT_EQ(player.song.speed, 5);  // entry 2 keeps it
}

TEST_F(Fc14Sequencer, ASongOfOneEntryRepeatsIt) {
  ModuleBuilder m;
  m.AddSoloEntry(m.AddPattern({}));
  StartPlayer(m.Build());
  for (int round = 0; round < 3; ++round) {
    Ticks(96);
    EXPECT_EQ(player.song.songPosition, 0u);
    // The last row is read on tick 94, and the position rests at 64 until tick 97 fetches the
    // entry again. The extra tick after the loop shows that restart.
    EXPECT_EQ(player.voices[0].patternPosition, 64u);
  }
  Ticks(1);
  EXPECT_EQ(player.voices[0].patternPosition, 2u);
}

TEST_F(Fc14Sequencer, AMarkerInOneVoiceStepsTheSongEarly) {
  StartPlayer(ThreeEntrySong(4).Build());
  // Row 4 falls on tick 1 + 4 * 3 = 13. The marker's row costs no time, as the new pattern's first
  // row is read on the same tick. Voice 1 stays in its old pattern and has read five rows,
  // position 10.
  Ticks(13);  // row 4's tick: voice 0 meets the marker and plays entry 1's first row instead
  EXPECT_EQ(player.song.songPosition, 1u);
  EXPECT_EQ(player.voices[0].pattern, 4);
  EXPECT_EQ(player.voices[0].patternPosition, 2u);
  EXPECT_EQ(player.voices[1].pattern, 1);
  EXPECT_EQ(player.voices[1].patternPosition, 10u);

  // Three voices end on tick 97, yet the song moves by one entry, from 1 to 2. Were each of them
  // to step it, they would land in different entries.
  Ticks(97 - 13);  // voices 1-3 end together: voice 1 steps the song, 2 and 3 follow
  EXPECT_EQ(player.song.songPosition, 2u);
  EXPECT_EQ(player.voices[1].pattern, 9);
  EXPECT_EQ(player.voices[3].pattern, 11);
  EXPECT_EQ(player.voices[0].pattern, 4);

  // Voice 0 entered pattern 4 on tick 13 and needs 96 ticks for it, hence 109. From here on the
  // voices run in different entries at the same time.
  Ticks(109 - 97);  // voice 0's pattern from tick 13 ends: the song wraps
  EXPECT_EQ(player.song.songPosition, 0u);
  EXPECT_EQ(player.voices[0].pattern, 0);
  EXPECT_EQ(player.voices[1].pattern, 9);
}

// Rows of voice 0, with instrument 0 whose frequency program holds a transpose of 0.
struct RowCase {
  const char* name;
  std::vector<testsupport::Row> rows;
  int ticks;
  int16_t startPitchOffset;
  uint8_t startPortamento;
  int16_t wantPitchOffset;  // before portamento acts: with the toggle at 0x00 after an odd tick count
  uint8_t wantPortamento;
  uint8_t wantNote;
};

TEST_F(Fc14Sequencer, RowsSetNotesAndPortamento) {
  // The starting values 50 and 7 differ from zero so that "cleared" and "left alone" give
  // different results. A note keeps the low seven bits of its byte, 0x99 giving 0x19, while 0x80
  // has none left and starts no note.
  const RowCase cases[] = {
      {"0x80 clears without a note", {{0x80, 0x00}}, 1, 50, 7, 0, 0, 0},
      {"0x80 with bit 7 takes the next row's info byte", {{0x80, 0x80}, {0x00, 0x15}}, 1, 50, 7, 0, 0x15, 0},
      {"info 0x40 switches portamento off", {{0x00, 0x40}}, 1, 50, 7, 50, 0, 0},
      {"info 0x83 switches it on", {{0x00, 0x83}, {0x00, 0x25}}, 1, 50, 7, 50, 0x25, 0},
      {"other rows leave it", {{0x00, 0x3F}}, 1, 50, 7, 50, 7, 0},
      {"a note clears both", {{0x99, 0x00}}, 1, 50, 7, 0, 0, 0x19},
  };
  for (const RowCase& c : cases) {
    ModuleBuilder m;
    m.AddPattern({});
    for (size_t r = 0; r < c.rows.size(); ++r) {
      m.patterns[0][2 * r] = c.rows[r].first;
      m.patterns[0][2 * r + 1] = c.rows[r].second;
    }
    m.AddSoloEntry(0);
    m.AddFrequencySequence({0x00, music::kCmdEnd});
    m.AddVolumeSequence({}, {music::kCmdEnd});
    StartPlayer(m.Build());
    music::PlayerVoice& voice = player.voices[0];
    // The voice is changed after StartPlayer because a load sets the voices' starting state, and
    // before Ticks so that the first row meets these values.
    voice.pitchOffset = c.startPitchOffset;
    voice.portamento = c.startPortamento;
    voice.portamentoToggle = 0xFF;  // so the first tick's portamento does not act
    Ticks(c.ticks);
    EXPECT_EQ(voice.pitchOffset, c.wantPitchOffset) << c.name;
    EXPECT_EQ(voice.portamento, c.wantPortamento) << c.name;
    EXPECT_EQ(voice.note, c.wantNote) << c.name;
  }
}

TEST_F(Fc14Sequencer, TheLastRowTakesItsPortamentoFromTheNextBlock) {
  ModuleBuilder m;
  m.AddPattern({});
  m.AddPattern({{0x00, 0x2A}});  // its first info byte follows pattern 0's last row
  // Bytes 62 and 63 are row 31, the last. Its info byte 0x80 asks for the next row's, which is
  // byte 65 of the store: the info byte of pattern 1's first row, though the song never plays
  // pattern 1.
  m.patterns[0][62] = 0x00;
  m.patterns[0][63] = 0x80;
  m.AddSoloEntry(0);
  StartPlayer(m.Build());
  // Row 31 is read on tick 1 + 31 * 3 = 94.
  Ticks(1 + 31 * 3);
  EXPECT_EQ(player.voices[0].portamento, 0x2A);
}

// The volume program of an instrument: its block after the header.
constexpr uint16_t ProgramOf(int instrument) { return static_cast<uint16_t>(instrument * 64 + 5); }

struct InstrumentCase {
  const char* name;
  uint8_t info;  // instrument number in bits 0-5
  int8_t soundTranspose;
  uint16_t wantVolumeProgram;
  uint8_t wantFrequencyProgram;
  uint8_t wantStepSpeed;
};

TEST_F(Fc14Sequencer, NotesLoadTheirInstrument) {
  // Three volume sequences; the third names frequency sequence 9, which does not exist.
  const InstrumentCase cases[] = {
      {"instrument 1", 1, 0, ProgramOf(1), 1, 4},
      {"the sound transpose is added", 0, 1, ProgramOf(1), 1, 4},
      {"a missing frequency sequence becomes the last", 2, 0, ProgramOf(2), 1, 6},
      {"instruments from the count to 127 silence", 3, 0, music::kEndVolumeProgram, music::kEndBlock, 0},
      {"transposed to 127", 0x3F, 64, music::kEndVolumeProgram, music::kEndBlock, 0},
      {"128 and up read as negative and are accepted", 0x3F, 65, ProgramOf(128), 0, 0},
      // Its header is the end block's first bytes, its program starts after them.
      {"255 reads the end block as an instrument", 0x3F, static_cast<int8_t>(0xC0), ProgramOf(255), 0,
       music::kCmdEnd},
  };
  for (const InstrumentCase& c : cases) {
    ModuleBuilder m;
    testsupport::Entry entry;
    entry.tracks[0] = {m.AddPattern({{0x18, c.info}}), 0, c.soundTranspose};
    // The other voices get a pattern number other than the one holding the note, so the instrument
    // is loaded by voice 0.
    for (int v = 1; v < 4; ++v) entry.tracks[v].pattern = 255;
    m.entries.push_back(entry);
    m.AddFrequencySequence({music::kCmdEnd});
    m.AddFrequencySequence({music::kCmdEnd});
    // The header bytes are step speed, frequency sequence, vibrato speed, vibrato depth and
    // vibrato delay, in that order. The first two differ between the sequences to show which one
    // was loaded.
    m.AddVolumeSequence({2, 0, 3, 4, 5}, {music::kCmdEnd});
    m.AddVolumeSequence({4, 1, 3, 4, 5}, {music::kCmdEnd});
    m.AddVolumeSequence({6, 9, 3, 4, 5}, {music::kCmdEnd});
    StartPlayer(m.Build());
    player.voices[0].vibratoValue = 99;
    Ticks(1);
    const music::PlayerVoice& voice = player.voices[0];
    EXPECT_EQ(voice.note, 0x18) << c.name;
    EXPECT_EQ(voice.volumeProgram, c.wantVolumeProgram) << c.name;
    EXPECT_EQ(voice.frequencyProgram, c.wantFrequencyProgram) << c.name;
    EXPECT_EQ(voice.volumeStepSpeed, c.wantStepSpeed) << c.name;
    // This covers instruments 1 and 2, whose programs start at 69 and 133 and whose vibrato bytes
    // are alike.
    if (c.wantVolumeProgram <= ProgramOf(2)) {
      EXPECT_EQ(voice.vibratoSpeed, 3) << c.name;
      EXPECT_EQ(voice.vibratoDepth, 4) << c.name;
      EXPECT_EQ(voice.vibratoDelay, 4) << c.name;  // 5, less this tick's
    } else if (c.wantVolumeProgram == music::kEndVolumeProgram) {
      EXPECT_EQ(voice.vibratoDepth, 0) << c.name;
      EXPECT_EQ(voice.vibratoValue, 99) << c.name;  // not among the fields cleared
    }
  }
}

TEST_F(Fc14Sequencer, TheShowsModuleLastsTwoThousandSixHundredEightyEightTicks) {
  if (data::kAsset_song_fc14_size == 0) GTEST_SKIP() << "no embedded module in this build";
  StartPlayer(data::kAsset_song_fc14, data::kAsset_song_fc14_size);
  EXPECT_EQ(player.song.entryCount, 28u);
  // 28 entries of 32 rows at 3 ticks a row are 2688 ticks; the song is still in entry 27 after the
  // last of them and wraps on the next.
  Ticks(2688);
  EXPECT_EQ(player.song.songPosition, 27u);
  Ticks(1);
  EXPECT_EQ(player.song.songPosition, 0u);
}

}  // namespace
