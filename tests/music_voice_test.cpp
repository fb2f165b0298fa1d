// music_voice_test.cpp -- the voice modulation: every command of the frequency and volume
// programs, vibrato, portamento, pitch bend and the period clamps, each on a small module.
#include <gtest/gtest.h>

#include <vector>

#include "music/fc14_player.h"
#include "music/mixer.h"
#include "testing/fc14_fixture.h"

namespace {

using testsupport::FrequencyOf;
using testsupport::Instrument;
using testsupport::ModuleBuilder;
using testsupport::Row;

constexpr uint8_t kNote = 24;  // period 428 with no transpose

// Sounds every test module carries: sample 0 a one-shot of 8 words, sample 1 empty with a 4-word
// repeat, sample 2 of 8 words with no repeat, waveform 0 (sound 10) of 16 words and waveform 1
// (sound 11) of 8.
void AddSounds(ModuleBuilder& m) {
  m.samples[0] = {8, 0, 1};
  m.samples[1] = {0, 0, 4};
  m.samples[2] = {8, 0, 0};
  m.waveformLengths[0] = 16;
  m.waveformLengths[1] = 8;
  for (uint32_t i = 0; i < m.SampleBytes(); ++i) m.sampleData.push_back(static_cast<uint8_t>(40 + i % 50));
}

// Voice 0 plays the rows with instrument 0 (frequency sequence 0); the other voices are silent.
// At speed 255 the first row lasts 255 ticks before the next one can restart anything.
ModuleBuilder OneVoiceModule(std::vector<Row> rows, std::vector<std::vector<uint8_t>> frequencyBlocks,
                             std::vector<uint8_t> volumeProgram, Instrument instrument = {},
                             uint8_t speed = 0) {
  ModuleBuilder m;
  m.AddSoloEntry(m.AddPattern({}), 0, speed);
  for (size_t r = 0; r < rows.size(); ++r) {
    m.patterns[0][2 * r] = rows[r].first;
    m.patterns[0][2 * r + 1] = rows[r].second;
  }
  for (const auto& block : frequencyBlocks) m.frequencySequences.push_back(ModuleBuilder::Padded(block, 0));
  std::vector<uint8_t> volume = {instrument.stepSpeed, instrument.frequencySequence, instrument.vibratoSpeed,
                                 instrument.vibratoDepth, instrument.vibratoDelay};
  volume.insert(volume.end(), volumeProgram.begin(), volumeProgram.end());
  m.volumeSequences.push_back(ModuleBuilder::Padded(volume, 0));
  AddSounds(m);
  return m;
}

class VoiceTest : public ::testing::Test, public testsupport::PlayerFixture {
 protected:
  const music::MixerVoice& Mixed() const { return mixer.voices[0]; }
  const music::PlayerVoice& Voice() const { return player.voices[0]; }
  const int8_t* SoundStart(int sound) const {
    return player.stores.samples + player.stores.sounds[sound].start;
  }
  // The periods of ticks from..to.
  std::vector<uint32_t> Frequencies(int from, int to) {
    std::vector<uint32_t> out;
    for (int tick = 1; tick <= to; ++tick) {
      Ticks(1);
      if (tick >= from) out.push_back(Mixed().frequency);
    }
    return out;
  }
};
class Fc14FrequencyProgram : public VoiceTest {};
class Fc14VolumeProgram : public VoiceTest {};
class Fc14Modulation : public VoiceTest {};

// --- Frequency program.

struct FrequencyCase {
  const char* name;
  std::vector<std::vector<uint8_t>> blocks;  // block 0 is the instrument's
  std::vector<uint16_t> periods;             // on ticks 1, 2 ...
  std::vector<int> active;                   // mixer voice sounding on ticks 1, 2 ...; -1: any
};

TEST_F(Fc14FrequencyProgram, Commands) {
  const FrequencyCase cases[] = {
      {"a plain value leaves the note silent", {{0x00, music::kCmdEnd}}, {428, 428}, {0, 0}},
      {"E2 starts a sound, E1 holds the transpose",
       {{music::kCmdSetSound, 10, 2, music::kCmdEnd}},
       {381, 381, 381},
       {1, 1, 1}},
      {"E9 silences",
       {{music::kCmdSetSound, 10, 0, music::kCmdSilence, 9, 9, 5, music::kCmdEnd}},
       {428, 320, 320},
       {1, 0, 0}},
      {"E7 jumps and decodes at once", {{music::kCmdJump, 1}, {3, music::kCmdEnd}}, {360, 360}, {0, 0}},
      {"EA bends up on every second tick",
       {{music::kCmdBendOrSlide, 2, 3, 0, music::kCmdEnd}},
       {426, 426, 424, 424, 422, 422, 422, 422},
       {}},
      {"EA with a negative speed bends down",
       {{music::kCmdBendOrSlide, 0xFE, 2, 0, music::kCmdEnd}},
       {430, 430, 432, 432, 432},
       {}},
      {"E8 pauses, this tick counting",
       {{1, music::kCmdSustain, 2, 2, music::kCmdEnd}},
       {404, 404, 404, 381, 381},
       {}},
      {"E8 0 decodes the next byte at once", {{music::kCmdSustain, 0, 3, music::kCmdEnd}}, {360, 360}, {}},
      {"E3 sets vibrato speed and depth",
       {{music::kCmdVibrato, 4, 8, 0, music::kCmdEnd}},
       {396, 412, 428, 444, 460, 444},
       {}},
      {"E0 reads an E1 it lands on as a transpose",
       {{5, music::kCmdLoop, 3, music::kCmdEnd}},
       {320, 404, 428},
       {}},
      {"bit 7 fixes the note", {{0x80 + 30, music::kCmdEnd}}, {302, 302}, {}},
      {"E8 reached through E0 restarts with E0 and E1 as commands",
       {{music::kCmdLoop, 3, 7, music::kCmdSustain, 0, music::kCmdEnd}},
       {428, 428},
       {}},
      {"a jump that loops back ends the tick",
       {{music::kCmdJump, 1}, {music::kCmdJump, 0}},
       {428, 428},
       {0, 0}},
      {"a loop onto itself ends the tick", {{music::kCmdSustain, 0, music::kCmdLoop, 0}}, {428, 428}, {0, 0}},
  };
  for (const FrequencyCase& c : cases) {
    StartPlayer(OneVoiceModule({{kNote, 0}}, c.blocks, {0x30, music::kCmdEnd}).Build());
    for (size_t tick = 0; tick < c.periods.size(); ++tick) {
      Ticks(1);
      EXPECT_EQ(Mixed().frequency, FrequencyOf(c.periods[tick])) << c.name << ", tick " << tick + 1;
      if (tick < c.active.size() && c.active[tick] >= 0) {
        EXPECT_EQ(Mixed().active, static_cast<uint32_t>(c.active[tick])) << c.name << ", tick " << tick + 1;
      }
    }
  }
}

TEST_F(Fc14FrequencyProgram, TheShowsArpeggioInstrument) {
  // Volume sequence 5 names frequency sequence 5: E2 0x10, 0x00, 0x03, 0x07, 0x00, E0 0x03.
  ModuleBuilder m;
  testsupport::Entry entry;
  entry.tracks[0] = {m.AddPattern({{1, 5}}), 24, 0};
  for (int v = 1; v < 4; ++v) entry.tracks[v].pattern = 255;
  m.entries.push_back(entry);
  for (int i = 0; i < 5; ++i) m.AddFrequencySequence({music::kCmdEnd});
  m.AddFrequencySequence({music::kCmdSetSound, 0x10, 0x00, 0x03, 0x07, 0x00, music::kCmdLoop, 0x03});
  for (int i = 0; i < 5; ++i) m.AddVolumeSequence({}, {music::kCmdEnd});
  m.AddVolumeSequence({1, 5, 0, 0, 0}, {0x40, music::kCmdEnd});
  for (int w = 0; w < 8; ++w) m.waveformLengths[w] = 16;
  for (uint32_t i = 0; i < m.SampleBytes(); ++i) m.sampleData.push_back(static_cast<uint8_t>(i));
  StartPlayer(m.Build());

  const uint16_t periods[] = {404, 339, 269, 404, 339, 269, 404, 339};
  const uint8_t transposes[] = {0, 3, 7, 0, 3, 7, 0, 3};
  for (int tick = 0; tick < 8; ++tick) {
    Ticks(1);
    EXPECT_EQ(Mixed().frequency, FrequencyOf(periods[tick])) << "tick " << tick + 1;
    EXPECT_EQ(Voice().frequencyTranspose, transposes[tick]) << "tick " << tick + 1;
    if (tick == 0) {
      EXPECT_EQ(Mixed().active, 1u);
      EXPECT_EQ(Mixed().nextStart, SoundStart(16));
      EXPECT_EQ(Mixed().nextLength, 32u);
      EXPECT_EQ(Voice().volume, 0x40);
      EXPECT_EQ(Mixed().volume, 63u);  // above 63 reaches the mixer as 63
    }
  }
  EXPECT_EQ(player.stores.sounds[16].start, 6u * 32);
}

TEST_F(Fc14FrequencyProgram, SoundsAndTheirRepeats) {
  struct Case {
    const char* name;
    uint8_t sound;
    int lastSoundingFrame;  // of the first tick; -1 none
    uint32_t activeAfterFirstTick;
  };
  const Case cases[] = {
      // 16 bytes at 0.1879 bytes a frame: frames 0-85.
      {"a one-shot sample plays its 16 bytes once", 0, 85, 0},
      {"a sample without a repeat is silenced by its zero loop length", 2, -1, 0},
      {"a waveform loops", 10, 881, 1},
  };
  for (const Case& c : cases) {
    StartPlayer(OneVoiceModule({{kNote, 0}}, {{music::kCmdSetSound, c.sound, 0, music::kCmdEnd}},
                               {0x30, music::kCmdEnd})
                    .Build());
    Ticks(1);
    EXPECT_EQ(Mixed().active, c.activeAfterFirstTick) << c.name;
    if (c.lastSoundingFrame >= 0) {
      EXPECT_NE(mixer.accumulator[2 * c.lastSoundingFrame], 0) << c.name;
    }
    if (c.lastSoundingFrame < 881) {
      EXPECT_EQ(mixer.accumulator[2 * (c.lastSoundingFrame + 1)], 0) << c.name;
    }
  }
}

TEST_F(Fc14FrequencyProgram, AnEmptySoundKeepsTheLengthBeforeIt) {
  // Waveform 0 plays, then E2 on sample 1 (length 0, repeat 4 words): the mixer keeps the
  // waveform's 32-byte repeat as the length of the restarted segment.
  StartPlayer(OneVoiceModule({{kNote, 0}},
                             {{music::kCmdSetSound, 10, 0, music::kCmdSetSound, 1, 0, music::kCmdEnd}},
                             {0x30, music::kCmdEnd})
                  .Build());
  Ticks(2);
  EXPECT_EQ(Mixed().active, 1u);
  EXPECT_EQ(Mixed().nextStart, SoundStart(1));
  EXPECT_EQ(Mixed().nextLength, 8u);
}

TEST_F(Fc14FrequencyProgram, E4ChangesTheSoundWithoutARestart) {
  StartPlayer(OneVoiceModule({{kNote, 0}},
                             {{music::kCmdSetSound, 10, 0, music::kCmdChangeSound, 11, 0, music::kCmdEnd}},
                             {0x30, music::kCmdEnd})
                  .Build());
  Ticks(1);
  EXPECT_EQ(Mixed().currentStart, SoundStart(10));
  EXPECT_EQ(Mixed().currentLength, 32);
  // A tick's 166 bytes run through the 32-byte segment playing, then into the new sound.
  Ticks(1);
  EXPECT_EQ(Mixed().nextStart, SoundStart(11));
  EXPECT_EQ(Mixed().nextLength, 16u);
  EXPECT_EQ(Mixed().currentStart, SoundStart(11));
  EXPECT_EQ(Mixed().active, 1u);
}

TEST_F(Fc14FrequencyProgram, ARunawayProgramEndsAtTheEndOfItsStore) {
  // Block 254 is unloaded: its zeros are transposes. An E9 at its end takes the end block's E1 as
  // its transpose, so the program runs on through block 255 to the end of the store.
  StartPlayer(
      OneVoiceModule({{kNote, 0}}, {{music::kCmdJump, 254}}, {0x30, music::kCmdEnd}, {}, 255).Build());
  player.stores.frequencySequences[254 * 64 + 61] = music::kCmdSilence;
  Ticks(70);
  EXPECT_EQ(Voice().frequencyProgram, 254);
  EXPECT_EQ(Voice().frequencyPosition, 65 + 70 - 62);  // the E9 read on tick 62
  Ticks(200);
  EXPECT_EQ(Voice().frequencyPosition, 128);
  EXPECT_EQ(Voice().frequencyTranspose, 0);
}

// --- Volume program.

struct VolumeCase {
  const char* name;
  uint8_t stepSpeed;
  std::vector<uint8_t> program;
  std::vector<uint32_t> volumes;  // at the mixer, on ticks 1, 2 ...
};

TEST_F(Fc14VolumeProgram, Commands) {
  const VolumeCase cases[] = {
      {"values set the volume, one a step", 1, {0x10, 0x20, 0x30, music::kCmdEnd}, {16, 32, 48, 48}},
      {"a step speed of 2", 2, {0x10, 0x20, music::kCmdEnd}, {16, 16, 32, 32, 32}},
      {"E8 pauses for its count",
       1,
       {0x10, music::kCmdSustain, 2, 0x20, music::kCmdEnd},
       {16, 16, 16, 16, 32}},
      {"EA slides on every second tick",
       1,
       {0x10, music::kCmdBendOrSlide, 4, 3, music::kCmdEnd},
       {16, 20, 20, 24, 24, 28, 28, 28}},
      {"a downward slide cuts to 0",
       1,
       {0x30, music::kCmdBendOrSlide, 0xF0, 5, 0x20, music::kCmdEnd},
       {48, 0, 32, 32}},
      {"a slide of time 0 runs 256 steps",
       1,
       {music::kCmdBendOrSlide, 1, 0, music::kCmdEnd},
       {1, 1, 2, 2, 3}},
      {"E0 loops, counting from the block's first byte",
       1,
       {0x10, 0x20, 0x30, music::kCmdLoop, 6},
       {16, 32, 48, 32, 48, 32}},
      {"values above 63 reach the mixer as 63", 1, {0x50, music::kCmdEnd}, {63, 63}},
      {"a loop onto itself ends the tick", 1, {music::kCmdLoop, 5}, {0, 0}},
  };
  for (const VolumeCase& c : cases) {
    Instrument instrument;
    instrument.stepSpeed = c.stepSpeed;
    StartPlayer(
        OneVoiceModule({{kNote, 0}}, {{music::kCmdSetSound, 10, 0, music::kCmdEnd}}, c.program, instrument)
            .Build());
    for (size_t tick = 0; tick < c.volumes.size(); ++tick) {
      Ticks(1);
      EXPECT_EQ(Mixed().volume, c.volumes[tick]) << c.name << ", tick " << tick + 1;
    }
  }
}

TEST_F(Fc14VolumeProgram, AStepSpeedOfZeroActsAs256) {
  Instrument instrument;
  instrument.stepSpeed = 0;
  StartPlayer(OneVoiceModule({{kNote, 0}}, {{music::kCmdSetSound, 10, 0, music::kCmdEnd}},
                             {0x10, 0x20, music::kCmdEnd}, instrument, 255)
                  .Build());
  Ticks(256);
  EXPECT_EQ(Voice().volume, 0x10);
  Ticks(1);
  EXPECT_EQ(Voice().volume, 0x20);
}

TEST_F(Fc14VolumeProgram, LoopToZeroLandsFourBlocksOn) {
  // E0 0x00: position 0 - 5 = 251 in 8 bits, 256 bytes past the block's start: block 4's first byte.
  ModuleBuilder m =
      OneVoiceModule({{kNote, 0}}, {{music::kCmdSetSound, 10, 0, music::kCmdEnd}}, {music::kCmdLoop, 0});
  for (int i = 0; i < 4; ++i) m.AddVolumeSequence({0x25}, {});
  StartPlayer(m.Build());
  Ticks(1);
  EXPECT_EQ(Voice().volume, 0x25);
  EXPECT_EQ(Voice().volumePosition, 252);
}

TEST_F(Fc14VolumeProgram, TheEndBlockHoldsTheVolume) {
  // A note on a missing instrument points the voice at the end block, whose first byte ends the
  // program at once: the volume of the note before stays, however long the wait (a step speed of
  // 0 lets 256 ticks pass before the first step). Voices with no note yet hold there from the load.
  StartPlayer(OneVoiceModule({{kNote, 0}, {kNote, 5}}, {{music::kCmdSetSound, 10, 0, music::kCmdEnd}},
                             {0x30, music::kCmdEnd}, {}, 255)
                  .Build());
  Ticks(255);
  EXPECT_EQ(Voice().volume, 0x30);
  Ticks(1 + 300);
  EXPECT_EQ(Voice().volume, 0x30);
  EXPECT_EQ(Voice().volumePosition, 0);
  EXPECT_EQ(player.voices[1].volumePosition, 0);
}

TEST_F(Fc14VolumeProgram, AProgramEndingPastTheStoreHolds) {
  // Instrument 255's program starts at byte 5 of block 255: a loop there to position 251 is past the store.
  ModuleBuilder m = OneVoiceModule({}, {{music::kCmdEnd}}, {music::kCmdEnd});  // no note to reset the voice
  StartPlayer(m.Build());
  player.voices[0].volumeProgram = 255 * 64 + 5;
  player.voices[0].volumePosition = 251;
  player.voices[0].volume = 9;
  Ticks(3);
  EXPECT_EQ(Voice().volume, 9);
  EXPECT_EQ(Voice().volumePosition, 251);
}

// --- Modulation of the period.

TEST_F(Fc14Modulation, PortamentoActsOnEverySecondTick) {
  struct Case {
    uint8_t parameter;
    std::vector<uint16_t> periods;
  };
  const Case cases[] = {
      {0x21, {429, 429, 430, 430, 431, 431}},  // down one unit
      {0x03, {425, 425, 422, 422, 419, 419}},  // up three
      {0x1F, {397, 397, 366, 366}},            // 31: the last upward value, up 31
      {0x20, {428, 428, 428, 428}},            // 32: the first downward one, down 32 & 31 = 0
      {0x40, {428, 428, 428, 428}},            // 64: no change
  };
  for (const Case& c : cases) {
    StartPlayer(OneVoiceModule({{kNote, 0x80}, {0x00, c.parameter}},
                               {{music::kCmdSetSound, 10, 0, music::kCmdEnd}}, {0x30, music::kCmdEnd})
                    .Build());
    for (size_t tick = 0; tick < c.periods.size(); ++tick) {
      Ticks(1);
      EXPECT_EQ(Mixed().frequency, FrequencyOf(c.periods[tick])) << int{c.parameter} << ", tick " << tick + 1;
    }
  }
}

TEST_F(Fc14Modulation, PeriodsAreClamped) {
  struct Case {
    const char* name;
    uint8_t note;
    std::vector<uint8_t> program;
    std::vector<uint16_t> periods;
  };
  const Case cases[] = {
      {"bending past 113 stops there, past 0 wraps to 3424",
       kNote,
       {music::kCmdBendOrSlide, 127, 9, 0, music::kCmdEnd},
       {301, 301, 174, 174, 113, 113, 3424}},
      {"a period above 3424 stops there",
       60,
       {music::kCmdBendOrSlide, 0x80, 9, 0, music::kCmdEnd},
       {3424, 3424}},
      {"the top octave stays at 113", 47, {music::kCmdBendOrSlide, 3, 9, 0, music::kCmdEnd}, {113, 113}},
  };
  for (const Case& c : cases) {
    StartPlayer(OneVoiceModule({{c.note, 0}}, {c.program}, {0x30, music::kCmdEnd}).Build());
    for (size_t tick = 0; tick < c.periods.size(); ++tick) {
      Ticks(1);
      EXPECT_EQ(Mixed().frequency, FrequencyOf(c.periods[tick])) << c.name << ", tick " << tick + 1;
    }
  }
}

TEST_F(Fc14Modulation, VibratoDepthCountsModulo128) {
  auto Play = [this](uint8_t depth) {
    Instrument instrument;
    instrument.vibratoSpeed = 1;
    instrument.vibratoDepth = depth;
    StartPlayer(OneVoiceModule({{kNote, 0}}, {{music::kCmdSetSound, 10, 0, music::kCmdEnd}},
                               {0x30, music::kCmdEnd}, instrument, 255)
                    .Build());
  };
  // Depth 2 swings the period between 428 - 8 and 428 + 8 (x4 at this octave), falling first.
  Play(2);
  const std::vector<uint32_t> narrow = Frequencies(1, 20);
  const uint16_t expected[] = {424, 420, 420, 424, 428, 432, 436, 432, 428, 424, 420, 420};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(narrow[i], FrequencyOf(expected[i])) << "tick " << i + 1;
  // Depth 130 starts its value at 130, falls to 0 by tick 130 and then swings as depth 2 does
  // from its turn at tick 3.
  Play(130);
  const std::vector<uint32_t> wide = Frequencies(131, 140);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(wide[i], narrow[2 + i]) << "tick " << 131 + i;
}

TEST_F(Fc14Modulation, VibratoWaitsForItsDelay) {
  Instrument instrument;
  instrument.vibratoSpeed = 1;
  instrument.vibratoDepth = 2;
  instrument.vibratoDelay = 3;
  StartPlayer(OneVoiceModule({{kNote, 0}}, {{music::kCmdSetSound, 10, 0, music::kCmdEnd}},
                             {0x30, music::kCmdEnd}, instrument)
                  .Build());
  const std::vector<uint32_t> frequencies = Frequencies(1, 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frequencies[i], FrequencyOf(428)) << i;
  EXPECT_EQ(frequencies[3], FrequencyOf(424));
}

TEST_F(Fc14Modulation, SlidesAndBendsRunOnIntoANewNote) {
  // Instrument 0 starts a bend and a volume slide; instrument 1, on the next row, starts neither.
  ModuleBuilder m =
      OneVoiceModule({{kNote, 0}, {kNote, 1}},
                     {{music::kCmdBendOrSlide, 1, 16, 0, music::kCmdSetSound, 10, 0, music::kCmdEnd}},
                     {music::kCmdBendOrSlide, 2, 6, music::kCmdEnd});
  m.AddFrequencySequence({music::kCmdSetSound, 10, 0, music::kCmdEnd});
  m.AddVolumeSequence({1, 1, 0, 0, 0}, {0x30, music::kCmdEnd});
  StartPlayer(m.Build());
  Ticks(3);
  EXPECT_EQ(Voice().volume, 4);
  EXPECT_EQ(Voice().pitchOffset, -2);
  Ticks(1);  // the new note: pitch offset cleared, bend and slide running
  EXPECT_EQ(Voice().volumeProgram, 1 * 64 + 5);
  EXPECT_EQ(Voice().pitchOffset, 0);
  EXPECT_EQ(Voice().volume, 4);
  Ticks(1);
  EXPECT_EQ(Voice().volume, 6);
  EXPECT_EQ(Voice().pitchOffset, -1);
  EXPECT_EQ(Mixed().frequency, FrequencyOf(427));
}

}  // namespace
