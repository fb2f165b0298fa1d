// music_bench.cpp -- how fast the replayer and mixer render: seconds of audio per second of work
// (the "x_realtime" rate), on a module that keeps all four voices busy, and on the show's song.
#include <benchmark/benchmark.h>

#include <vector>

#include "data/embedded_assets.h"
#include "music/fc14_player.h"
#include "music/mixer.h"
#include "testing/fc14_fixture.h"

namespace {

void Render(benchmark::State& state, const uint8_t* module, size_t size) {
  int16_t samples[music::kTickSamples];
  testsupport::PlayerFixture f;
  f.StartPlayer(module, size);
  int64_t ticks = 0;
  for (auto _ : state) {
    f.music->RenderTick(samples);
    benchmark::DoNotOptimize(samples[0]);
    ++ticks;
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(ticks) / music::kTicksPerSecond, benchmark::Counter::kIsRate);
}

void BM_RenderBusyModule(benchmark::State& state) {
  static const std::vector<uint8_t> module = testsupport::BusyModule();
  Render(state, module.data(), module.size());
}
BENCHMARK(BM_RenderBusyModule);

void BM_RenderShowSong(benchmark::State& state) {
  if (data::kAsset_song_fc14_size == 0) {
    state.SkipWithError("no embedded module in this build");
    return;
  }
  Render(state, data::kAsset_song_fc14, data::kAsset_song_fc14_size);
}
BENCHMARK(BM_RenderShowSong);

}  // namespace
