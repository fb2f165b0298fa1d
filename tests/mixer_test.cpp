// mixer_test.cpp -- the four-voice mixer: step arithmetic, the setters' edge rules, segment
// repeats, interpolation, gains and the 16-bit conversion.
#include "music/mixer.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Checks the voice mixer by driving a real one through its setters and reading its voices and
// accumulator directly. The setters act on the selected voice and fill its next segment,
// TriggerVoice makes that segment current, MixTick sums the voices into the accumulator, and
// ConvertTick turns those sums into 16-bit samples. The tests share the fixture's mixer, sample
// memory and output buffer, set up afresh before each test. Play holds the call order most tests
// rely on: segment, trigger, repeat, then period and volume.
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mixer.Reset();
    mixer.SetMasterVolume(128);
    // A constant non-zero fill makes a sounding frame non-zero, so a zero in the accumulator means
    // silence.
    memory_.assign(4096, 50);
    mixer.SetSampleMemory(memory_.data(), static_cast<uint32_t>(memory_.size()));
  }

  // Voice 0 playing `bytes` bytes from `offset` once, then repeating `repeatBytes` from `repeatAt`.
  void Play(uint32_t offset, uint32_t bytes, uint16_t period, uint32_t repeatAt, uint32_t repeatBytes) {
    // The trigger must come between the two segments: it latches the first as current, and the
    // second start and length then only wait as the repeat. Lengths go in as 16-bit words, hence
    // the halving, so an odd byte count would lose its last byte.
    mixer.SelectVoice(0);
    mixer.SetSampleStart(memory_.data() + offset);
    mixer.SetSampleLength(bytes / 2);
    mixer.TriggerVoice(1);
    mixer.SetSampleStart(memory_.data() + repeatAt);
    mixer.SetSampleLength(repeatBytes / 2);
    mixer.SetPeriod(period);
    mixer.SetVolume(63);
  }

  const music::MixerVoice& Voice0() const { return mixer.voices[0]; }
  // The accumulator interleaves left and right, so a frame's left word is at twice its index.
  int32_t Left(int frame) const { return mixer.accumulator[2 * frame]; }

  music::VoiceMixer mixer;
  std::vector<int8_t> memory_;
  int16_t output_[music::kTickSamples];
};

// Expected step in bytes per output frame, as a whole part and a 32-bit fraction. For period 428,
// 8287 Hz over 44100 times 2^32 is 807083763, with a whole part of 0.
struct StepCase {
  uint16_t period;
  uint32_t frequency;
  uint32_t step;
  uint32_t stepFraction;
};

// Period 40 gives the same result as 64, and 0x7000 the same as 0x6B00, so both ends of the range
// are pinned.
TEST_F(MixerTest, PeriodGivesFrequencyAndFixedPointStep) {
  const StepCase cases[] = {
      {428, 8287, 0, 807083763u},  {113, 31388, 0, 3056925929u},    {3424, 1035, 0, 100800252u},
      {40, 55420, 1, 1102472330u}, {64, 55420, 1, 1102472330u},     {0x6B00, 129, 0, 12563509u},
      {0x7000, 129, 0, 12563509u}, {0xFFFF, 55420, 1, 1102472330u},  // -1 as signed: the low clamp
  };
  for (const StepCase& c : cases) {
    // The framework calls SetUp once per test, so the loop calls it again to keep one case's voice
    // state out of the next.
    SetUp();
    Play(0, 200, c.period, 0, 200);
    mixer.MixTick();
    EXPECT_EQ(Voice0().frequency, c.frequency) << "period " << c.period;
    EXPECT_EQ(Voice0().step, c.step) << "period " << c.period;
    EXPECT_EQ(Voice0().stepFraction, c.stepFraction) << "period " << c.period;
  }
}

TEST_F(MixerTest, SettersFollowTheirEdgeRules) {
  Play(0, 200, 428, 0, 200);
  mixer.SetVolume(64);
  EXPECT_EQ(Voice0().volume, 63u);
  mixer.SetVolume(255);
  EXPECT_EQ(Voice0().volume, 63u);
  mixer.SetVolume(20);
  EXPECT_EQ(Voice0().volume, 20u);

  mixer.SetSampleStart(nullptr);
  EXPECT_EQ(Voice0().nextStart, memory_.data());

  // Period 0 stops the voice but leaves the last frequency in place.
  mixer.SetPeriod(0);
  EXPECT_EQ(Voice0().active, 0u);
  EXPECT_EQ(Voice0().frequency, 8287u);

  mixer.SelectVoice(6);  // & 3
  EXPECT_EQ(mixer.selectedVoice, 2);
}

// Length 0 acts as a stop and is not stored: the 100 bytes set by the 50 words before it are what
// the next trigger plays.
TEST_F(MixerTest, ZeroLengthSilencesButKeepsTheNextLength) {
  Play(0, 200, 428, 0, 200);
  mixer.SetSampleLength(50);
  mixer.SetSampleLength(0);
  EXPECT_EQ(Voice0().active, 0u);
  EXPECT_EQ(Voice0().nextLength, 100u);
  mixer.TriggerVoice(1);
  EXPECT_EQ(Voice0().active, 1u);
  EXPECT_EQ(Voice0().currentLength, 100);
}

TEST_F(MixerTest, ResetGivesEachVoiceItsPanAndSilence) {
  for (int i = 0; i < music::kMixerVoiceCount; ++i) {
    const music::MixerVoice& voice = mixer.voices[i];
    EXPECT_EQ(voice.voiceIndex, i);
    EXPECT_EQ(voice.pan, music::PanTable[i]);
    EXPECT_EQ(voice.active, 0u);
    EXPECT_NE(voice.nextStart, nullptr);
    // The sample memory is filled with 50, so reading 0 here shows that a reset voice points at
    // silence elsewhere.
    EXPECT_EQ(voice.nextStart[0], 0);
  }
  EXPECT_EQ(music::PanTable[0], 208);
  EXPECT_EQ(music::PanTable[1], 64);
  EXPECT_EQ(music::PanTable[2], 80);
  EXPECT_EQ(music::PanTable[3], 192);
}

TEST_F(MixerTest, AllVoicesInactiveGiveATickOfZero) {
  // A non-zero start value makes a sample that ConvertTick leaves unwritten fail the check.
  for (int16_t& sample : output_) sample = 123;
  mixer.MixTick();
  mixer.ConvertTick(output_);
  for (int16_t sample : output_) ASSERT_EQ(sample, 0);
}

TEST_F(MixerTest, ZeroVolumeFreezesThePosition) {
  Play(0, 4000, 428, 0, 4000);
  mixer.MixTick();
  const int32_t position = Voice0().position;
  const uint32_t fraction = Voice0().positionFraction;
  EXPECT_GT(position, 0);
  mixer.SetVolume(0);
  mixer.MixTick();
  EXPECT_EQ(Voice0().position, position);
  EXPECT_EQ(Voice0().positionFraction, fraction);
  EXPECT_EQ(Left(0), 0);
  mixer.SetVolume(63);
  mixer.MixTick();
  EXPECT_GT(Voice0().position, position);
  EXPECT_NE(Left(0), 0);
}

TEST_F(MixerTest, ARepeatOfTwoBytesStopsTheVoiceAtTheEndOfTheSegment) {
  // 100 bytes at 55 420 Hz last 80 frames (step ~1.257).
  Play(0, 100, 64, 200, 2);
  mixer.MixTick();
  EXPECT_EQ(Voice0().active, 0u);
  // Frame 79 starts at byte 99.28, still inside the segment; frame 80 would start at 100.5, past
  // its end.
  EXPECT_NE(Left(79), 0);
  EXPECT_EQ(Left(80), 0);
  EXPECT_EQ(Left(881), 0);
}

TEST_F(MixerTest, ALongerRepeatLoopsCarryingTheOvershoot) {
  Play(0, 100, 64, 1000, 6);
  mixer.MixTick();
  EXPECT_EQ(Voice0().active, 1u);
  EXPECT_EQ(Voice0().currentStart, memory_.data() + 1000);
  EXPECT_EQ(Voice0().currentLength, 6);
  // Steps of 1 + 1102472330 / 2^32 bytes. The last frame starts 881 steps in, past the first 100
  // bytes and wrapped into the 6-byte repeat; its step is not wrapped until the next tick.
  const uint64_t step = (uint64_t{1} << 32) + 1102472330u;
  const uint64_t lastFrame = 881 * step;
  const uint64_t wrapped = ((((lastFrame >> 32) - 100) % 6) << 32) | (lastFrame & 0xFFFFFFFFu);
  // Worked through: 881 steps reach byte 1107.14, which wraps to (1107 - 100) % 6 = 5, so 5.14.
  // One more step gives 6.4, so the stored position is 6, equal to the segment length, until the
  // next tick wraps it.
  EXPECT_EQ(static_cast<uint64_t>(Voice0().position), (wrapped + step) >> 32);
  EXPECT_EQ(Voice0().positionFraction, static_cast<uint32_t>(wrapped + step));
  EXPECT_NE(Left(881), 0);
}

TEST_F(MixerTest, SegmentsShorterThanThreeBytesDoNotPlay) {
  Play(0, 2, 428, 0, 2);
  // The trigger accepts a two-byte segment; it is the mixing that turns the voice off.
  EXPECT_EQ(Voice0().active, 1u);
  mixer.MixTick();
  EXPECT_EQ(Voice0().active, 0u);
  EXPECT_EQ(Left(0), 0);
}

TEST_F(MixerTest, InterpolationMovesAtMostAQuarterTowardsTheNextSample) {
  memory_[0] = 0;
  memory_[1] = 127;
  Play(0, 200, 3424, 0, 200);
  mixer.voices[0].positionFraction = 0xFFFFFFFFu;  // weight 16 383
  mixer.MixTick();
  // Volume times master volume times pan times 4; the right side uses 255 - 208 = 47 as its pan.
  const int32_t gain = 63 * 128 * 208 * 4;
  EXPECT_EQ(Voice0().leftGain, gain);
  EXPECT_EQ(Voice0().rightGain, 63 * 128 * 47 * 4);
  EXPECT_EQ(Left(0), (127 * 16383 >> 16) * gain);  // 31, not 127
}

TEST_F(MixerTest, NegativeDifferencesShiftArithmetically) {
  memory_[0] = 0;
  memory_[1] = -128;
  Play(0, 200, 3424, 0, 200);
  mixer.voices[0].positionFraction = 0x80000000u;  // weight 8192
  mixer.MixTick();
  // -128 * 8192 >> 16 is exactly -16.
  EXPECT_EQ(Left(0), -16 * Voice0().leftGain);
}

TEST_F(MixerTest, FullScaleVoiceReachesAboutThirteenThousand) {
  memory_.assign(memory_.size(), 127);
  Play(0, 4000, 428, 0, 4000);
  mixer.MixTick();
  mixer.ConvertTick(output_);
  // 127 times the left gain of 6709248 is 852074496, whose upper 16 bits are 13001.
  EXPECT_EQ(output_[0], 13001);
  EXPECT_EQ(output_[1], 2937);
}

TEST_F(MixerTest, ConversionClampsSymmetrically) {
  // Conversion keeps the upper 16 bits, rounding down: -1 stays -1, 65535 becomes 0 and -65537
  // becomes -2. INT32_MIN would give -32768 and is clamped to -32767.
  const int32_t words[] = {INT32_MAX, INT32_MIN, -32767 * 65536, -1, 65535, -65537};
  const int16_t expected[] = {32767, -32767, -32767, -1, 0, -2};
  for (int16_t& sample : output_) sample = 1;
  for (int32_t& word : mixer.accumulator) word = 0;
  for (size_t i = 0; i < 6; ++i) mixer.accumulator[i] = words[i];
  mixer.ConvertTick(output_);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(output_[i], expected[i]) << i;
  EXPECT_EQ(output_[6], 0);
}

TEST_F(MixerTest, TheTickCallbackRunsBeforeMixing) {
  Play(0, 4000, 428, 0, 4000);
  // With the volume at 0 the tick can only sound if the callback raises it before the voices are
  // mixed.
  mixer.SetVolume(0);
  mixer.SetTickCallback(
      [](void* context) {
        music::VoiceMixer& m = *static_cast<music::VoiceMixer*>(context);
        m.SelectVoice(0);
        m.SetVolume(63);
      },
      &mixer);
  mixer.MixTick();
  EXPECT_NE(Left(0), 0);
}

TEST_F(MixerTest, SegmentsAreKeptInsideTheSampleMemory) {
  // Ending one byte before the end leaves room for the look-ahead byte.
  Play(4000, 200, 428, 4000, 200);
  // From offset 4000 there are 96 bytes left in 4096, less one for the look-ahead. The tick covers
  // about 165 bytes, so the second check sees the repeat cut to 95 as well.
  EXPECT_EQ(Voice0().currentLength, 95);
  mixer.MixTick();
  EXPECT_EQ(Voice0().currentLength, 95);

  // A start outside the memory plays nothing.
  int8_t elsewhere[64] = {};
  mixer.SetSampleStart(elsewhere);
  mixer.SetSampleLength(16);
  mixer.TriggerVoice(1);
  EXPECT_EQ(Voice0().active, 0u);
}

TEST_F(MixerTest, GainsAndSumsWrapWithoutFault) {
  memory_.assign(memory_.size(), 127);
  // The gain product overflows 32 bits at this master volume. The wrapped values are not pinned,
  // only that no sample falls below the clamp.
  mixer.SetMasterVolume(INT32_MAX);
  for (uint8_t v = 0; v < 4; ++v) {
    mixer.SelectVoice(v);
    mixer.SetSampleStart(memory_.data());
    mixer.SetSampleLength(2000);
    mixer.TriggerVoice(1);
    mixer.SetPeriod(428);
    mixer.SetVolume(63);
  }
  mixer.MixTick();
  mixer.ConvertTick(output_);
  for (int i = 0; i < music::kTickSamples; ++i) {
    ASSERT_GE(output_[i], -32767);
  }
}

}  // namespace
