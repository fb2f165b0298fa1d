// music_check_test.cpp -- the check of untrusted modules: every limit the stores impose is
// refused with a reason naming it, and a module within them is accepted.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "music/module_check.h"
#include "testing/fc14_fixture.h"

namespace {

using testsupport::ModuleBuilder;

// Checks that CheckModule accepts modules within the limits and refuses the others with a fitting
// reason. SmallModule supplies a valid builder; each case may reshape it, build it to bytes and
// then damage those bytes before the check. Shaping keeps the module consistent, while damage lets
// the header contradict the data behind it.
ModuleBuilder SmallModule() {
  ModuleBuilder m;
  m.AddSoloEntry(m.AddPattern({{24, 0}}));
  m.AddFrequencySequence({music::kCmdSetSound, 10, 0, music::kCmdEnd});
  m.AddVolumeSequence({}, {0x30, music::kCmdEnd});
  m.samples[0] = {8, 4, 2};
  m.waveformLengths[0] = 16;
  m.sampleData.assign(m.SampleBytes(), 1);
  return m;
}

// Patches the built bytes in place, so nothing else in the module is adjusted to the new value.
void SetU32(std::vector<uint8_t>& module, size_t at, uint32_t value) {
  ModuleBuilder::PutU32(module, at, value);
}

// An empty step in either hook leaves the module as it was, so a case shows the effect of one
// change.
struct CheckCase {
  const char* name;
  std::function<void(ModuleBuilder&)> shape;          // before building
  std::function<void(std::vector<uint8_t>&)> damage;  // after
  const char* reason;                                 // a part of it; null: accepted
};

TEST(ModuleCheck, RefusesWhatTheStoresCannotHold) {
  const auto none = [](std::vector<uint8_t>&) {};
  const auto same = [](ModuleBuilder&) {};
  const CheckCase cases[] = {
      {"a small module", same, none, nullptr},
      {"shorter than the header", same, [](std::vector<uint8_t>& b) { b.resize(179); }, "header"},
      {"no magic", same, [](std::vector<uint8_t>& b) { b[3] = '3'; }, "does not start with FC14"},
      {"no entries", same, [](std::vector<uint8_t>& b) { SetU32(b, 4, 12); }, "0 sequence entries"},
      {"257 entries", same, [](std::vector<uint8_t>& b) { SetU32(b, 4, 257 * 13); }, "257 sequence entries"},
      {"entries past the end", same, [](std::vector<uint8_t>& b) { SetU32(b, 4, 200 * 13); },
       "sequence entries run past"},
      {"256 pattern blocks", same, [](std::vector<uint8_t>& b) { SetU32(b, 12, 256 * 64); },
       "pattern data: 256 blocks"},
      {"frequency sequences past the end", same, [](std::vector<uint8_t>& b) { SetU32(b, 16, 0xFFFFFFF0u); },
       "frequency sequences"},
      {"volume sequences past the end", same, [](std::vector<uint8_t>& b) { SetU32(b, 28, 64 * 200); },
       "volume sequences"},
      {"more sample data than the store",
       [](ModuleBuilder& m) {
         m.samples[1] = m.samples[2] = {30000, 0, 1};
       },
       none, "at most 81920"},
      {"sample data past the end", same, [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); },
       "sample data at offset"},
      {"a store filled to its last byte",
       [](ModuleBuilder& m) {
         m.samples[0] = {40959, 0, 1};
         m.waveformLengths[0] = 0;
         m.sampleData.assign(81920, 1);
       },
       none, nullptr},
      {"a repeat reaching the store's last byte",
       [](ModuleBuilder& m) {
         m.samples[0] = {40959, 2, 40959};
         m.waveformLengths[0] = 0;
         m.sampleData.assign(81920, 1);
       },
       none, "sample 0: its repeat"},
      {"a repeat outside the store",
       [](ModuleBuilder& m) {
         m.samples[2] = {0, 0, 0xFFFF};
       },
       none, "sample 2: its repeat"},
      {"a huge sample length",
       [](ModuleBuilder& m) {
         m.samples[3] = {0xF000, 0, 1};
       },
       none, "sample 3: 61440 words"},
  };
  for (const CheckCase& c : cases) {
    ModuleBuilder m = SmallModule();
    c.shape(m);
    std::vector<uint8_t> bytes = m.Build();
    c.damage(bytes);
    const music::ModuleVerdict verdict = music::CheckModule(bytes.data(), bytes.size());
    if (!c.reason) {
      EXPECT_TRUE(verdict.accepted) << c.name << ": " << verdict.reason;
      continue;
    }
    EXPECT_FALSE(verdict.accepted) << c.name;
    EXPECT_NE(std::string(verdict.reason).find(c.reason), std::string::npos)
        << c.name << ": " << verdict.reason;
    EXPECT_EQ(std::string(verdict.reason).find('\n'), std::string::npos) << c.name;
  }
}

TEST(ModuleCheck, NullIsRefused) { EXPECT_FALSE(music::CheckModule(nullptr, 0).accepted); }

}  // namespace
