// music_introtool_test.cpp -- introtool music end to end: the WAV it writes is the in-process
// rendering byte for byte, under the canonical header, and bad input is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/fc14_fixture.h"
#include "testing/scratch_path.h"
#include "tools/common/wav_writer.h"

namespace {

using testsupport::ModuleBuilder;

// Named after the running test too: ctest runs this file's tests side by side, each in its own
// process, and one's standard error must not land in the other's file.
std::string TempPath(const std::string& name) {
  return testsupport::ScratchPath(std::string("music_introtool_") +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                  name)
      .string();
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs introtool music with the arguments; returns the exit status and the text on stderr.
int RunMusic(const std::string& arguments, std::string* errors) {
  const std::string errPath = TempPath("stderr.txt");
  const std::string command = std::string(INTROTOOL_PATH) + " music " + arguments + " 2>" + errPath;
  const int status = std::system(command.c_str());
  const std::vector<uint8_t> text = ReadAll(errPath);
  errors->assign(text.begin(), text.end());
  return status;
}

std::vector<uint8_t> TwoVoiceSong() {
  ModuleBuilder m;
  testsupport::Entry entry;
  entry.tracks[0] = {m.AddPattern({{24, 0}, {0, 0}, {27, 0}, {0, 0}, {31, 0}}), 0, 0};
  entry.tracks[1] = {m.AddPattern({{12, 0}}), 0, 0};
  entry.tracks[2].pattern = entry.tracks[3].pattern = 255;
  entry.speed = 4;
  m.entries.push_back(entry);
  m.AddFrequencySequence({music::kCmdSetSound, 10, 0, music::kCmdEnd});
  m.AddVolumeSequence({1, 0, 2, 3, 4}, {0x3F, 0x30, music::kCmdBendOrSlide, 0xFF, 8, music::kCmdEnd});
  m.waveformLengths[0] = 16;
  for (int i = 0; i < 32; ++i) m.sampleData.push_back(static_cast<uint8_t>(i < 16 ? 100 : -100));
  return m.Build();
}

TEST(IntrotoolMusic, WritesTheRenderingUnderACanonicalHeader) {
  const std::vector<uint8_t> module = TwoVoiceSong();
  const std::string modulePath = TempPath("song.fc14");
  const std::string wavPath = TempPath("song.wav");
  WriteAll(modulePath, module);
  std::string errors;
  ASSERT_EQ(RunMusic("--module " + modulePath + " --ticks 30 --out " + wavPath, &errors), 0) << errors;
  const std::vector<uint8_t> wav = ReadAll(wavPath);
  ASSERT_EQ(wav.size(), 44u + 30 * 882 * 4);

  uint8_t header[tools::kWavHeaderSize];
  tools::MakeWavHeader(header, 30 * 882, 2, 44100);
  EXPECT_TRUE(std::equal(header, header + 44, wav.begin()));
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(wav[22], 2);  // channels
  EXPECT_EQ(wav[24] | wav[25] << 8, 44100 & 0xFFFF);
  EXPECT_EQ(wav[34], 16);  // bits

  // The first tick is the song's first row: no lead-in silence. Pulled in pieces that end inside
  // ticks, the same frames.
  testsupport::PlayerFixture f;
  f.StartPlayer(module);
  std::vector<int16_t> samples(30 * music::kTickSamples);
  for (uint32_t frame = 0; frame < 30 * music::kTickFrames; frame += 1000) {
    f.music->Render(samples.data() + 2 * frame, std::min<uint32_t>(1000, 30 * music::kTickFrames - frame));
  }
  size_t at = 44;
  bool heard = false;
  for (size_t i = 0; i < samples.size(); ++i) {
    ASSERT_EQ(static_cast<int16_t>(wav[at] | wav[at + 1] << 8), samples[i]) << "byte " << at;
    heard = heard || (i < music::kTickSamples && samples[i] != 0);
    at += 2;
  }
  EXPECT_TRUE(heard);

  // Deterministic, and --seconds counts 50 ticks a second.
  const std::string again = TempPath("again.wav");
  ASSERT_EQ(RunMusic("--module " + modulePath + " --seconds 0.6 --out " + again, &errors), 0) << errors;
  EXPECT_EQ(ReadAll(again), wav);
}

TEST(IntrotoolMusic, RefusesBadInputWithOneLine) {
  const std::string modulePath = TempPath("bad.fc14");
  std::vector<uint8_t> bad = TwoVoiceSong();
  bad[0] = 'X';
  WriteAll(modulePath, bad);
  const std::string wav = TempPath("bad.wav");
  const std::string cases[] = {
      "--module " + modulePath + " --ticks 5 --out " + wav,
      "--module " + TempPath("missing.fc14") + " --ticks 5 --out " + wav,
      "--ticks 5",
      "--ticks five --out " + wav,
      "--ticks 5 --seconds 1 --out " + wav,
      "--out " + wav,
      "--frames 5 --out " + wav,
  };
  for (const std::string& arguments : cases) {
    std::string errors;
    EXPECT_NE(RunMusic(arguments, &errors), 0) << arguments;
    ASSERT_FALSE(errors.empty()) << arguments;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << arguments << ": " << errors;
  }
}

}  // namespace
