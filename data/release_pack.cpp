// release_pack.cpp -- the release pack's reader, which trusts nothing it reads, and its writer.
#include "data/release_pack.h"

#include <cstring>

#include "core/crc32.h"
#include "data/start_entry.h"

namespace data {

const char kPackTags[kPackEntryCount][5] = {"LOGO", "SIGN", "SONG", "RING", "FNT8",
                                            "FN12", "FN16", "BALL", "STRT"};
const char* const kPackEntryNames[kPackEntryCount] = {
    "logo", "signature", "song", "ring text", "8-px font", "12-px font", "16-px font", "balls", "start"};

namespace {

constexpr size_t kEntryHeaderSize = 8;

void PutU32(std::vector<uint8_t>* out, uint32_t value) {
  // Lowest byte first, matching ReadU32Le: 0x01020304 is appended as 04 03 02 01.
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

// A tag as a message shows it: its printable bytes, others as '?'.
std::string ShowTag(const uint8_t* tag) {
  std::string text;
  // One character per byte keeps the message on one line: a newline (0x0A) in a tag shows as '?'.
  for (int i = 0; i < 4; ++i) text += tag[i] >= 0x20 && tag[i] < 0x7F ? static_cast<char>(tag[i]) : '?';
  return text;
}

PackState Damaged(std::string* why, const std::string& text) {
  *why = text;
  return PackState::kDamaged;
}

}  // namespace

static_assert(6 * kMaxPackPictureBytes + kMaxPackSongBytes + kPackRingBytes + kMaxStartBytes +
                      kPackEntryCount * 8 + core::kReleaseTrailerSize <=
                  core::kMaxReleasePackBytes,
              "a pack of every entry within its limit is read whole");

size_t MaxPackEntryBytes(int entry) {
  switch (entry) {
    case kPackSong:
      return kMaxPackSongBytes;
    case kPackStart:
      return kMaxStartBytes;
    case kPackRing:
      return kPackRingBytes;
    default:
      return kMaxPackPictureBytes;
  }
}

bool ReleasePack::empty() const {
  for (const core::ByteView& entry : entries) {
    if (!entry.empty()) return false;
  }
  return true;
}

PackState ReadReleasePack(const uint8_t* bytes, size_t size, ReleasePack* pack, std::string* why) {
  *pack = ReleasePack();
  core::ReleaseTrailer trailer{};
  if (size < core::kReleaseTrailerSize ||
      !core::ReadReleaseTrailer(bytes + size - core::kReleaseTrailerSize, &trailer)) {
    return PackState::kNone;
  }
  if (trailer.version != core::kReleasePackVersion) {
    return Damaged(why, "the release pack is of format version " + std::to_string(trailer.version) +
                            "; this program reads version " + std::to_string(core::kReleasePackVersion));
  }
  if (trailer.length > core::kMaxReleasePackBytes) {
    return Damaged(
        why, "the release pack claims " + std::to_string(trailer.length) + " bytes; at most 16 MiB are read");
  }
  const size_t room = size - core::kReleaseTrailerSize;
  if (trailer.length > room) {
    return Damaged(why, "the release pack is cut short (" + std::to_string(room) + " of its " +
                            std::to_string(trailer.length) + " bytes are there)");
  }
  const uint8_t* start = bytes + room - trailer.length;
  if (core::Crc32(0, start, trailer.length) != trailer.crc) {
    return Damaged(why, "the release pack's checksum does not match");
  }
  size_t at = 0;
  int next = 0;  // the first kind that may still come: the order is fixed
  uint32_t count = 0;
  while (at < trailer.length) {
    if (trailer.length - at < kEntryHeaderSize) {
      return Damaged(why, "the release pack ends inside an entry's header");
    }
    const uint8_t* header = start + at;
    int kind = -1;
    for (int k = 0; k < kPackEntryCount; ++k) {
      if (std::memcmp(header, kPackTags[k], 4) == 0) kind = k;
    }
    if (kind < 0) return Damaged(why, "the release pack holds an unknown entry '" + ShowTag(header) + "'");
    if (kind < next) {
      return Damaged(why, std::string("the release pack's ") + kPackEntryNames[kind] +
                              " entry is repeated or out of order");
    }
    next = kind + 1;
    const uint32_t length = core::ReadU32Le(header + 4);
    const size_t left = trailer.length - at - kEntryHeaderSize;
    if (length > left) {
      return Damaged(why, std::string("the release pack's ") + kPackEntryNames[kind] + " entry claims " +
                              std::to_string(length) + " bytes; " + std::to_string(left) + " are left");
    }
    if (kind == kPackRing ? length != kPackRingBytes : length == 0 || length > MaxPackEntryBytes(kind)) {
      return Damaged(
          why, std::string("the release pack's ") + kPackEntryNames[kind] + " entry is " +
                   std::to_string(length) + " bytes" +
                   (kind == kPackRing    ? "; it must be 31"
                    : length == 0        ? ""
                    : kind == kPackStart ? "; at most " + std::to_string(kMaxStartBytes) + " are accepted"
                                         : "; at most 1 MiB is accepted"));
    }
    pack->entries[kind] = core::ByteView{header + kEntryHeaderSize, length};
    at += kEntryHeaderSize + length;
    ++count;
  }
  if (count != trailer.count) {
    *pack = ReleasePack();
    return Damaged(why, "the release pack's trailer counts " + std::to_string(trailer.count) +
                            " entries; it holds " + std::to_string(count));
  }
  return PackState::kFound;
}

// Looks only at the magic and the length, not at version, checksum or entries, so a pack that
// ReadReleasePack reports as damaged can still have a size here.
size_t ReleasePackSize(const uint8_t* bytes, size_t size) {
  core::ReleaseTrailer trailer{};
  if (size < core::kReleaseTrailerSize ||
      !core::ReadReleaseTrailer(bytes + size - core::kReleaseTrailerSize, &trailer) ||
      trailer.length > size - core::kReleaseTrailerSize) {
    return 0;
  }
  return trailer.length + core::kReleaseTrailerSize;
}

std::vector<uint8_t> WriteReleasePack(const ReleasePack& pack) {
  std::vector<uint8_t> out;
  if (pack.empty()) return out;
  uint32_t count = 0;
  for (int kind = 0; kind < kPackEntryCount; ++kind) {
    const core::ByteView entry = pack.entries[kind];
    if (entry.empty()) continue;
    // Copies four characters and leaves out the tag's closing NUL.
    out.insert(out.end(), kPackTags[kind], kPackTags[kind] + 4);
    PutU32(&out, static_cast<uint32_t>(entry.size));
    out.insert(out.end(), entry.data, entry.data + entry.size);
    ++count;
  }
  // Length and checksum must be taken before the trailer is appended, as they cover the entries
  // alone. A pack with just a 31-byte ring text has length 39 and takes 63 bytes in all.
  const uint32_t length = static_cast<uint32_t>(out.size());
  const uint32_t crc = core::Crc32(0, out.data(), out.size());
  PutU32(&out, core::kReleasePackVersion);
  PutU32(&out, count);
  PutU32(&out, length);
  PutU32(&out, crc);
  out.insert(out.end(), core::kReleaseMagic, core::kReleaseMagic + sizeof core::kReleaseMagic);
  return out;
}

}  // namespace data
