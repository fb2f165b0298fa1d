// module_check.cpp -- the loader's limits as a check: magic, header, table and block ranges inside
// the file, sample data that fits the store, and every playback range inside it.
#include "music/module_check.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "music/fc14_player.h"

namespace music {

namespace {

// Takes a module's bytes from the outside in and returns at the first limit they break, with the
// reason as text. CheckModule reads big-endian header words, holds file ranges against the size
// with InsideFile, then has the sound table built and puts both ranges of each sound through
// PlayableInStore. The order matters: the header's length is settled before its fields are read,
// and the sound table is filled before its ranges are judged.
uint32_t ReadU16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t ReadU32(const uint8_t* p) { return ReadU16(p) << 16 | ReadU16(p + 2); }

// The zeroed verdict is what makes this a refusal, as accepted is never set here. A reason longer
// than 159 characters is cut and still terminated.
ModuleVerdict Refuse(const char* format, ...) {
  ModuleVerdict verdict{};
  va_list args;
  va_start(args, format);
  std::vsnprintf(verdict.reason, sizeof verdict.reason, format, args);
  va_end(args);
  return verdict;
}

// Added in 64 bits, so two 32-bit fields such as 0xFFFFFFF0 and 0x20 give 0x100000010 and fail
// instead of wrapping to 0x10.
bool InsideFile(uint64_t offset, uint64_t length, size_t size) { return offset + length <= size; }

// A range the mixer plays must leave one readable byte after it for its look-ahead.
bool PlayableInStore(uint64_t start, uint64_t bytes) {
  // An empty range passes whatever its start. Otherwise 10 bytes may start at kSampleStoreSize -
  // 11 at the latest.
  return bytes == 0 || start + bytes + 1 <= kSampleStoreSize;
}

struct BlockTable {
  const char* name;
  // Where the table's file offset stands in the header; its byte length follows 4 bytes later.
  uint32_t headerOffset;
};
const BlockTable kBlockTables[] = {
    {"pattern data", 8}, {"frequency sequences", 16}, {"volume sequences", 24}};

}  // namespace

ModuleVerdict CheckModule(const uint8_t* module, size_t size) {
  if (!module || size < kHeaderSize) {
    return Refuse("not a module: %zu bytes, shorter than the %" PRIu32 "-byte header", size, kHeaderSize);
  }
  if (std::memcmp(module, "FC14", 4) != 0) return Refuse("not a module: it does not start with FC14");

  const uint32_t entries = ReadU32(module + 4) / kSequenceEntrySize;
  if (entries < 1 || entries > kSequenceCapacity) {
    return Refuse("%" PRIu32 " sequence entries (1 to %" PRIu32 " allowed)", entries, kSequenceCapacity);
  }
  if (!InsideFile(kHeaderSize, uint64_t{entries} * kSequenceEntrySize, size)) {
    return Refuse("the %" PRIu32 " sequence entries run past the end of the file", entries);
  }

  for (const BlockTable& table : kBlockTables) {
    const uint32_t offset = ReadU32(module + table.headerOffset);
    const uint32_t length = ReadU32(module + table.headerOffset + 4);
    // Only whole blocks count towards the limit; a partial one at the end still counts in the file
    // range check below.
    if (length / kBlockSize > kEndBlock) {
      return Refuse("%s: %" PRIu32 " blocks (at most %u allowed)", table.name, length / kBlockSize,
                    kEndBlock);
    }
    if (!InsideFile(offset, length, size)) {
      return Refuse("%s: %" PRIu32 " bytes at offset %" PRIu32 " run past the end of the file", table.name,
                    length, offset);
    }
  }

  SoundRecord sounds[kSoundCount];
  // The returned byte total is held against the store, then against the file; the records feed the
  // loop at the end.
  const uint32_t running = BuildSoundTable(module, size, sounds);
  if (running > kSampleStoreSize) {
    return Refuse("%" PRIu32 " bytes of sample data (at most %" PRIu32 " allowed)", running,
                  kSampleStoreSize);
  }
  const uint32_t sampleOffset = ReadU32(module + 32);
  if (!InsideFile(sampleOffset, running, size)) {
    return Refuse("%" PRIu32 " bytes of sample data at offset %" PRIu32 " run past the end of the file",
                  running, sampleOffset);
  }

  for (uint32_t i = 0; i < kSoundCount; ++i) {
    const SoundRecord& sound = sounds[i];
    const char* kind = i < kSampleCount ? "sample" : "waveform";
    // Waveforms follow the samples in the table but are numbered from 0 again in the messages.
    const uint32_t number = i < kSampleCount ? i : i - kSampleCount;
    if (!PlayableInStore(sound.start, 2u * sound.length)) {
      return Refuse("%s %" PRIu32 ": %u words from byte %" PRIu32 " reach past the sample store", kind,
                    number, sound.length, sound.start);
    }
    // The repeat's start counts from the sound's own start, and is widened before the addition so
    // that the sum cannot wrap.
    if (!PlayableInStore(uint64_t{sound.start} + sound.loopStart, 2u * sound.loopLength)) {
      return Refuse("%s %" PRIu32 ": its repeat of %u words from byte %" PRIu32
                    " reaches past the sample store",
                    kind, number, sound.loopLength, sound.start + sound.loopStart);
    }
  }
  return ModuleVerdict{true, ""};
}

}  // namespace music
