// song_check.h -- a maker's song tried the way the show will play it: the loader's checks, then
// the whole sequence played (until the sequencer comes back to its start, or for ten minutes)
// through the show's own player and mixer, watching for clipping and a silent start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tools {

struct SongReport {
  bool accepted = false;
  std::string refusal;          // why the loader refuses it
  uint64_t lengthTicks = 0;     // ticks until the sequence comes back to its start; 0: not within the limit
  uint64_t playedTicks = 0;     // ticks played
  uint64_t clippedSamples = 0;  // samples at full scale, where the mixer clamps
  uint64_t firstClipTick = 0;
  uint64_t silentTicks = 0;  // ticks of silence from the start
};

// Ten minutes of ticks: a song that has not come back to its start by then is taken as endless.
constexpr uint64_t kSongCheckTicks = 10 * 60 * 50;
// A start silent for this long is worth a warning.
constexpr uint64_t kSilentStartTicks = 2 * 50;

SongReport CheckSong(const uint8_t* module, size_t size);

// CheckSong, its report kept for the last few songs by their bytes (a hash to find one, the
// bytes themselves to be sure): a release is checked again on every edit of its text, and
// playing the song through takes far longer than all the rest.
SongReport CheckSongKept(const uint8_t* module, size_t size);

// How many bytes of `module` the module itself takes: the end of the furthest of its header,
// sequence, blocks and sample data, and the one byte after it that makesong writes for the
// mixer's look-ahead (a module found inside a program has no size of its own).
// 0 when the bytes at `module` are not a module the loader accepts.
size_t ModuleExtent(const uint8_t* module, size_t size);

// "2:31" (minutes and seconds) of a number of ticks.
std::string TicksAsTime(uint64_t ticks);

}  // namespace tools
