// music_bench.cpp -- how fast the replayer and mixer render: seconds of audio per second of work
// (the "x_realtime" rate), on a module that keeps all four voices busy, and on the show's song.
#include <benchmark/benchmark.h>

#include <vector>

#include "data/embedded_assets.h"
#include "music/fc14_player.h"
#include "music/mixer.h"
#include "testing/fc14_fixture.h"

namespace {

// Four voices always sounding: a note every row at speed 2 on waveforms with vibrato, an
// arpeggio, a bend and a volume slide, at the highest and lowest pitches.
std::vector<uint8_t> BusyModule() {
  fc14test::ModuleBuilder m;
  fc14test::Entry entry;
  for (int v = 0; v < 4; ++v) {
    std::vector<fc14test::Row> rows;
    for (int r = 0; r < 32; ++r) rows.push_back({static_cast<uint8_t>(1 + (r * 7 + v * 11) % 47), 0});
    fc14test::Block block(kBlockSize, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
      block[2 * r] = rows[r].first;
      block[2 * r + 1] = static_cast<uint8_t>(v);
    }
    m.patterns.push_back(block);
    entry.tracks[v] = {static_cast<uint8_t>(v), static_cast<int8_t>(v * 3), 0};
  }
  entry.speed = 2;
  m.entries.push_back(entry);
  m.AddFrequencySequence({kCmdSetSound, 10, 0, 12, 7, kCmdLoop, 2});
  m.AddFrequencySequence({kCmdSetSound, 11, 0, kCmdBendOrSlide, 3, 40, 0, kCmdEnd});
  m.AddFrequencySequence({kCmdSetSound, 0, 0x80 + 12, kCmdEnd});
  m.AddFrequencySequence({kCmdSetSound, 12, 0, kCmdVibrato, 3, 9, 0, kCmdEnd});
  for (uint8_t i = 0; i < 4; ++i) {
    m.AddVolumeSequence({1, i, 2, 6, 0}, {0x20, kCmdBendOrSlide, 1, 30, 0x3F, kCmdEnd});
  }
  m.samples[0] = {2000, 1000, 1000};
  m.waveformLengths[0] = 16;
  m.waveformLengths[1] = 32;
  m.waveformLengths[2] = 128;
  for (uint32_t i = 0; i < m.SampleBytes(); ++i) m.sampleData.push_back(static_cast<uint8_t>(i * 37));
  return m.Build();
}

void Render(benchmark::State& state, const uint8_t* module, size_t size) {
  int16_t samples[kTickSamples];
  fc14test::PlayerFixture f;
  f.StartPlayer(module, size);
  int64_t ticks = 0;
  for (auto _ : state) {
    f.music->RenderTick(samples);
    benchmark::DoNotOptimize(samples[0]);
    ++ticks;
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(ticks) / kTicksPerSecond, benchmark::Counter::kIsRate);
}

void BM_RenderBusyModule(benchmark::State& state) {
  static const std::vector<uint8_t> module = BusyModule();
  Render(state, module.data(), module.size());
}
BENCHMARK(BM_RenderBusyModule);

void BM_RenderShowSong(benchmark::State& state) {
  if (kAsset_song_fc14_size == 0) {
    state.SkipWithError("no embedded module in this build");
    return;
  }
  Render(state, kAsset_song_fc14, kAsset_song_fc14_size);
}
BENCHMARK(BM_RenderShowSong);

}  // namespace
