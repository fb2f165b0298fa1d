// audio_stream_test.cpp -- the stream's decisions against a fake sound output whose play
// position the test moves, and runs with the real audio thread, one of them held past the
// stop's join bound.
#include "music/audio_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "music/music_control.h"

namespace {

// A looping buffer in memory. The play position is atomic so a test thread can move it
// while the audio thread reads it.
class FakeBuffer final : public dx::SoundBuffer {
 public:
  explicit FakeBuffer(uint32_t bytes) : data(bytes, 0xAA) {}
  dx::HResult SetFormat(const dx::WaveFormat*) override { return 0; }
  dx::HResult GetCurrentPosition(uint32_t* play, uint32_t* write) override {
    Touch();
    if (holdPolls.load()) {
      pollsHeld.fetch_add(1);
      while (holdPolls.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    *play = position.load();
    if (write) *write = position.load();
    return 0;
  }
  dx::HResult SetCurrentPosition(uint32_t p) override {
    position.store(p);
    return 0;
  }
  dx::HResult Play(uint32_t, uint32_t, uint32_t flags) override {
    playing = flags == dx::DSBPLAY_LOOPING;
    return 0;
  }
  dx::HResult Lock(uint32_t offset, uint32_t bytes, void** r1, uint32_t* l1, void** r2, uint32_t* l2,
                   uint32_t) override {
    Touch();
    ++locks;
    if (lostLocksLeft > 0) {
      --lostLocksLeft;
      return dx::DSERR_BUFFERLOST;
    }
    if (failLocks) return static_cast<dx::HResult>(0x80004005u);
    *r1 = data.data() + offset;
    *l1 = bytes;
    *r2 = nullptr;
    *l2 = 0;
    lastLockOffset = offset;
    return 0;
  }
  dx::HResult Restore() override {
    ++restores;
    return 0;
  }
  dx::HResult Unlock(void*, uint32_t, void*, uint32_t) override {
    Touch();
    ++unlocks;
    return 0;
  }
  dx::HResult Stop() override {
    playing = false;
    return 0;
  }
  uint32_t Release() override { return 0; }

  // Counts calls that come after the device holding this buffer was released.
  void Touch() {
    if (deviceReleases && deviceReleases->load() > 0) callsAfterRelease.fetch_add(1);
  }

  std::vector<uint8_t> data;
  const std::atomic<int>* deviceReleases = nullptr;
  std::atomic<int> callsAfterRelease{0};
  // While set, a poll waits inside GetCurrentPosition, as a thread stalled by the system would.
  std::atomic<bool> holdPolls{false};
  std::atomic<int> pollsHeld{0};
  std::atomic<uint32_t> position{0};
  bool playing = false;
  std::atomic<int> locks{0}, unlocks{0}, restores{0};
  int lostLocksLeft = 0;
  bool failLocks = false;
  std::atomic<uint32_t> lastLockOffset{0};
};

class FakeDevice final : public dx::SoundDevice {
 public:
  FakeDevice() { secondary.deviceReleases = &releases; }
  dx::HResult SetCooperativeLevel(core::WindowHandle, uint32_t level) override { return level == 3 ? 0 : -1; }
  dx::HResult CreateSoundBuffer(const dx::SoundBufferDesc* desc, dx::SoundBuffer** out, void*) override {
    if (desc->dwFlags & dx::DSBCAPS_PRIMARYBUFFER) {
      *out = &primary;
    } else {
      secondaryBytes = desc->dwBufferBytes;
      *out = &secondary;
    }
    return 0;
  }
  uint32_t Release() override {
    ++releases;
    return 0;
  }
  FakeBuffer primary{0};
  FakeBuffer secondary{music::kStreamBufferBytes};
  uint32_t secondaryBytes = 0;
  std::atomic<int> releases{0};
};

class FakeSoundSystem final : public dx::SoundSystem {
 public:
  dx::HResult DirectSoundCreate(const void*, dx::SoundDevice** out, void*) override {
    if (!available) return static_cast<dx::HResult>(0x88780078u);
    *out = &device;
    return 0;
  }
  bool available = true;
  FakeDevice device;
};

// A tiny module: one entry, one pattern with a note on row 0, a waveform that loops, so
// the song makes sound from its first row.
std::vector<uint8_t> SoundingModule() {
  std::vector<uint8_t> m(180 + 13 + 64 + 64 + 64 + 32 + 1, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) m[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  std::memcpy(m.data(), "FC14", 4);
  const uint32_t patterns = 193, freqs = patterns + 64, vols = freqs + 64, samples = vols + 64;
  put32(4, 13);
  put32(8, patterns);
  put32(12, 64);
  put32(16, freqs);
  put32(20, 64);
  put32(24, vols);
  put32(28, 64);
  put32(32, samples);
  put32(36, samples);
  m[100] = 16;       // waveform 0: 16 words
  m[192] = 3;        // entry 0 speed 3; all voices play pattern 0
  m[patterns] = 25;  // row 0: note 25, instrument 0
  m[freqs + 0] = 0xE2;
  m[freqs + 1] = 10;  // sound 10 = waveform 0
  m[freqs + 2] = 0;
  m[freqs + 3] = 0xE1;
  m[vols + 0] = 1;  // volume-step speed
  m[vols + 5] = 48;
  m[vols + 6] = 0xE1;
  for (int i = 0; i < 32; ++i) m[samples + i] = static_cast<uint8_t>(i < 16 ? 100 : -100);
  return m;
}

// Waits for a condition another thread brings about, up to a deadline far beyond its need.
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class AudioStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    music->stream().EnableThreadForTesting(false);
    module = SoundingModule();
  }
  void TearDown() override {
    if (music) music->Stop();
  }
  void StartMusic() {
    music->Init(soundSystem, nullptr, music::kMasterVolume);
    music->Load(module.data(), module.size());
    music->Start();
  }
  FakeBuffer& buffer() { return sound.device.secondary; }
  music::StreamState& stream() { return music->stream().state(); }
  music::Fc14Player& player() { return music->context().player(); }
  bool HalfIsSilent(int half) {
    const uint8_t* p = buffer().data.data() + half * music::kStreamHalfBytes;
    for (uint32_t i = 0; i < music::kStreamHalfBytes; ++i)
      if (p[i] != 0) return false;
    return true;
  }

  // Declared first: a thread left running by a test may use it until it ends.
  FakeSoundSystem sound;
  dx::SoundSystem* soundSystem = &sound;
  std::unique_ptr<music::Music> music = std::make_unique<music::Music>();
  std::vector<uint8_t> module;
};

TEST_F(AudioStreamTest, PrefillsBothHalvesWithSilenceThenPlaysLooping) {
  StartMusic();
  EXPECT_EQ(sound.device.secondaryBytes, music::kStreamBufferBytes);
  // The playing flag is set only after the pre-fills: the first 0.4 s are silence.
  EXPECT_TRUE(HalfIsSilent(0));
  EXPECT_TRUE(HalfIsSilent(1));
  EXPECT_TRUE(buffer().playing);
  EXPECT_EQ(stream().writeHalf, 1u);
  EXPECT_EQ(player().playing.load(), 1);
}

TEST_F(AudioStreamTest, RefillsTheHalfJustPlayedOnlyWhenPlaybackEntersTheLastFilledHalf) {
  StartMusic();
  const int locksAfterStart = buffer().locks.load();
  struct Step {
    uint32_t cursor;
    uint32_t writeHalfAfter;
    bool refilled;
  };
  const Step steps[] = {
      {0, 1, false},                            // still in half 0: nothing to do
      {music::kStreamHalfBytes - 1, 1, false},  // last byte of half 0
      {music::kStreamHalfBytes, 0, true},       // exactly 35 280 counts as half 1: half 0 is refilled
      {music::kStreamHalfBytes + 4000, 0, false},
      {10, 1, true},  // back in half 0 (wrapped): half 1 is refilled
      {20, 1, false},
  };
  int expectedLocks = locksAfterStart;
  for (const Step& step : steps) {
    buffer().position.store(step.cursor);
    stream().Poll();
    if (step.refilled) ++expectedLocks;
    EXPECT_EQ(stream().writeHalf, step.writeHalfAfter) << "cursor " << step.cursor;
    EXPECT_EQ(buffer().locks, expectedLocks) << "cursor " << step.cursor;
    if (step.refilled) {
      EXPECT_EQ(buffer().lastLockOffset, step.writeHalfAfter * music::kStreamHalfBytes);
    }
  }
  // The first refill rendered the song's first row: half 0 is no longer silent.
  EXPECT_FALSE(HalfIsSilent(0));
}

TEST_F(AudioStreamTest, LostBufferIsRestoredAndRetriedWithinABound) {
  StartMusic();
  buffer().lostLocksLeft = 3;
  buffer().position.store(music::kStreamHalfBytes);
  stream().Poll();
  EXPECT_EQ(buffer().restores, 3);
  EXPECT_FALSE(HalfIsSilent(0));

  // A buffer that stays lost is given up after the bound; the refill is skipped.
  buffer().lostLocksLeft = 1000;
  const int unlocks = buffer().unlocks.load();
  buffer().position.store(0);
  stream().Poll();
  EXPECT_EQ(buffer().restores, 3 + music::kMaxRestoreAttempts);
  EXPECT_EQ(buffer().unlocks, unlocks);
}

TEST_F(AudioStreamTest, FailedLockSkipsThatRefillAndKeepsTheOldSound) {
  StartMusic();
  buffer().failLocks = true;
  const int unlocks = buffer().unlocks.load();
  buffer().position.store(music::kStreamHalfBytes);
  stream().Poll();
  EXPECT_EQ(buffer().unlocks, unlocks);
  EXPECT_TRUE(HalfIsSilent(0));
  EXPECT_EQ(stream().writeHalf, 0u);
}

TEST_F(AudioStreamTest, WithoutADeviceEveryCallIsHarmless) {
  sound.available = false;
  StartMusic();
  EXPECT_FALSE(music->stream().ready());
  EXPECT_EQ(buffer().locks, 0);
  music->Stop();
  music->Stop();
  soundSystem = nullptr;  // no sound system at all
  StartMusic();
  music->Stop();
  EXPECT_EQ(player().initialised.load(), 0);
}

TEST_F(AudioStreamTest, StopReleasesTheDeviceAndClearsThePlayer) {
  StartMusic();
  music->Stop();
  EXPECT_FALSE(buffer().playing);
  EXPECT_EQ(sound.device.releases, 1);
  EXPECT_FALSE(music->stream().ready());
  EXPECT_EQ(player().playing.load(), 0);
  EXPECT_EQ(player().initialised.load(), 0);
}

// The real audio thread against a buffer whose cursor another thread moves; run under
// ThreadSanitizer in CI. Stop may come in the middle of a refill.
TEST_F(AudioStreamTest, RealThreadRefillsAndStopsCleanly) {
  music->stream().EnableThreadForTesting(true);
  StartMusic();
  std::atomic<bool> moving{true};
  std::thread mover([&] {
    uint32_t cursor = 0;
    while (moving.load()) {
      cursor = (cursor + 4410) % music::kStreamBufferBytes;
      buffer().position.store(cursor);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (buffer().unlocks < 6 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto stopStarted = std::chrono::steady_clock::now();
  music->Stop();
  const auto stopTook = std::chrono::steady_clock::now() - stopStarted;
  moving.store(false);
  mover.join();
  EXPECT_GE(buffer().unlocks, 6);
  EXPECT_FALSE(music->stream().threadRunning());
  EXPECT_LT(stopTook, std::chrono::seconds(2));
}

// A thread stalled inside a poll past the join bound is left to finish it: the stop returns,
// the device stays open while that poll still uses it (a refill from the music included), and
// the thread releases it when it ends, after its last call. Run under ASan and TSan in CI.
TEST_F(AudioStreamTest, AThreadHeldPastTheJoinBoundReleasesTheDeviceWhenItEnds) {
  music->stream().EnableThreadForTesting(true);
  music->stream().SetJoinBoundForTesting(std::chrono::milliseconds(20));
  buffer().holdPolls.store(true);
  StartMusic();
  ASSERT_TRUE(WaitFor([&] { return buffer().pollsHeld.load() > 0; }));

  music->Stop();
  EXPECT_FALSE(music->stream().ready());
  EXPECT_FALSE(music->stream().threadRunning());
  EXPECT_EQ(sound.device.releases, 0) << "released under a thread still polling";
  const int unlocks = buffer().unlocks.load();
  music.reset();  // the owner is gone altogether

  buffer().position.store(music::kStreamHalfBytes);  // the held poll goes on to refill half 0
  buffer().holdPolls.store(false);
  ASSERT_TRUE(WaitFor([&] { return sound.device.releases.load() == 1; }));
  EXPECT_EQ(buffer().unlocks, unlocks + 1);
  EXPECT_EQ(buffer().callsAfterRelease, 0);
}

}  // namespace
