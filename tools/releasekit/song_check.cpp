// song_check.cpp -- a play-through of a module on the show's player, tick by tick.
#include "tools/releasekit/song_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "music/module_check.h"
#include "music/music_context.h"

namespace tools {

// The loader's verdict comes first, so the player starts only on an accepted module; a refused one
// returns its reason with every count left at 0.
SongReport CheckSong(const uint8_t* module, size_t size) {
  SongReport report;
  const music::ModuleVerdict verdict = music::CheckModule(module, size);
  if (!verdict.accepted) {
    report.refusal = verdict.reason;
    return report;
  }
  report.accepted = true;
  const auto context = std::make_unique<music::MusicContext>();
  context->StartPlayer(module, size);
  // A reference into the running player, not a copy: the loop reads the sequencer's state through
  // it before and after each RenderTick.
  const music::Fc14Song& song = context->player().song;
  int16_t samples[music::kTickSamples];
  bool sounded = false;
  for (uint64_t tick = 0; tick < kSongCheckTicks; ++tick) {
    // A row is read when the tick counter runs down to zero; the first voice to end its pattern
    // on that row steps the song, which leaves the pattern-end counter below 4.
    const bool rowTick = song.tickCounter == 1;
    context->RenderTick(samples);
    ++report.playedTicks;
    // The tick > 0 test keeps the very first row from counting as a return to the start. The tick
    // is already rendered and counted here, so a song that wraps at tick 3000 reports lengthTicks
    // 3000 and playedTicks 3001.
    if (rowTick && song.patternEndCounter <= 3 && song.songPosition == 0 && tick > 0) {
      report.lengthTicks = tick;
      break;
    }
    for (int16_t sample : samples) {
      if (sample == 32767 || sample == -32767) {
        // Tick 0 is a valid first clip, so firstClipTick means something only when clippedSamples
        // is not 0.
        if (report.clippedSamples++ == 0) report.firstClipTick = tick;
      }
      sounded |= sample != 0;
    }
    // Follows the tick until the first non-zero sample and then stands still: first sound in tick
    // 10 leaves 10.
    if (!sounded) report.silentTicks = tick + 1;
  }
  return report;
}

SongReport CheckSongKept(const uint8_t* module, size_t size) {
  struct Kept {
    size_t hash = 0;
    std::vector<uint8_t> bytes;
    SongReport report;
  };
  static std::array<Kept, 4> kept;  // the most recent first
  static size_t keptCount = 0;
  const size_t hash =
      std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(module), size));
  for (size_t i = 0; i < keptCount; ++i) {
    if (kept[i].hash == hash && kept[i].bytes.size() == size &&
        std::equal(module, module + size, kept[i].bytes.begin())) {
      // The found entry moves to the front and those before it shift back by one: A B C with a hit
      // on C becomes C A B.
      std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                  kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return kept[0].report;
    }
  }
  keptCount = std::min(keptCount + 1, kept.size());
  // Brings the last slot in use to the front to be overwritten; once all four are full, that is
  // the song asked for longest ago.
  std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(keptCount) - 1,
              kept.begin() + static_cast<std::ptrdiff_t>(keptCount));
  kept[0] = {hash, std::vector<uint8_t>(module, module + size), CheckSong(module, size)};
  return kept[0].report;
}

size_t ModuleExtent(const uint8_t* module, size_t size) {
  // The reads below have no bounds checks of their own and rely on this verdict.
  if (!music::CheckModule(module, size).accepted) return 0;
  const auto u32 = [module](size_t at) {
    return static_cast<uint64_t>(module[at]) << 24 | static_cast<uint64_t>(module[at + 1]) << 16 |
           static_cast<uint64_t>(module[at + 2]) << 8 | module[at + 3];
  };
  // Dividing before multiplying drops a partial entry at the end of the sequence.
  uint64_t end = music::kHeaderSize + u32(4) / music::kSequenceEntrySize * music::kSequenceEntrySize;
  // Each of the three header positions holds an offset, with its length four bytes later.
  for (size_t table : {8u, 16u, 24u}) end = std::max(end, u32(table) + u32(table + 4));
  music::SoundRecord sounds[music::kSoundCount];
  end = std::max<uint64_t>(end, u32(32) + music::BuildSoundTable(module, size, sounds));
  // makesong ends a module with the byte the mixer reads after the last waveform.
  return static_cast<size_t>(std::min<uint64_t>(end + 1, size));
}

std::string TicksAsTime(uint64_t ticks) {
  // Fifty ticks make a second, and the 25 rounds to the nearest: 7549 ticks give 151 seconds,
  // "2:31".
  const uint64_t seconds = (ticks + 25) / 50;
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return text;
}

}  // namespace tools
