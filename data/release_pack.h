// release_pack.h -- the release pack: the maker's logo, signature, song, ring text, fonts and balls carried
// after a built program (or in the web page's own element), read and written here as bytes.
// It knows nothing of files; whether a picture or a song is one the show can use is the
// application's question (app/release_content.h).
//
// Layout: the entries, then the trailer of core/release_trailer.h. An entry is
//   tag[4] size[u32 little-endian] bytes[size]
// with the tags LOGO, SIGN, SONG, RING, FNT8, FN12, FN16, BALL and STRT (the start line,
// data/start_entry.h), each at most once, in that order. Programs before the fonts, balls and
// start line read only the first four: to them a pack with the others is damaged, and they show
// their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/plain_types.h"
#include "core/release_trailer.h"

namespace data {

enum PackEntry : int {
  kPackLogo = 0,
  kPackSignature,
  kPackSong,
  kPackRing,
  kPackFont8,
  kPackFont12,
  kPackFont16,
  kPackBalls,
  kPackStart,
  kPackEntryCount
};

// The four-byte tag of each entry, and what a message calls it.
extern const char kPackTags[kPackEntryCount][5];
extern const char* const kPackEntryNames[kPackEntryCount];

// Largest entries a reader accepts: a picture or a song past these is damage, not a release.
constexpr size_t kMaxPackPictureBytes = 1u << 20;
constexpr size_t kMaxPackSongBytes = 1u << 20;
// The ring's text: exactly this many bytes (the ring draws them and a closing NUL, twice round).
constexpr size_t kPackRingBytes = 31;
// The largest pack of the largest entries stays within what a reader reads of a pack.
static_assert(6 * kMaxPackPictureBytes + kMaxPackSongBytes + kPackRingBytes + kPackEntryCount * 8 +
                      core::kReleaseTrailerSize <=
                  core::kMaxReleasePackBytes,
              "a pack of entries within their limits is read whole (with the start line's too: "
              "release_pack.cpp)");

// The most bytes a reader takes in the entry (the ring: exactly that many).
size_t MaxPackEntryBytes(int entry);

struct ReleasePack {
  // Views into the bytes read (or to be written); empty: the entry is not there.
  core::ByteView entries[kPackEntryCount];
  bool empty() const;
};

enum class PackState { kNone, kFound, kDamaged };

// Reads the pack that ends `bytes` (its trailer the last bytes; anything in front of the pack,
// such as the program, is left alone). kNone when the bytes do not end in a trailer; kDamaged
// with one line in `why` when they do but the pack is cut short, too large, of another version,
// fails its checksum or holds a malformed entry. Never reads outside [bytes, bytes + size).
PackState ReadReleasePack(const uint8_t* bytes, size_t size, ReleasePack* pack, std::string* why);

// How many bytes at the end of `bytes` the pack takes (entries and trailer): 0 without a
// trailer, and also 0 when the trailer claims more than there is.
size_t ReleasePackSize(const uint8_t* bytes, size_t size);

// The pack's bytes: the entries present, in the fixed order, then the trailer. An empty pack
// writes nothing at all.
std::vector<uint8_t> WriteReleasePack(const ReleasePack& pack);

}  // namespace data
