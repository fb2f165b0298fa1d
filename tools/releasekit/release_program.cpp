// release_program.cpp -- the pack cut from a program and put back, and the program's own
// pictures and song found by their headers.
#include "tools/releasekit/release_program.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/release_content.h"
#include "core/pe_signature.h"
#include "scene/text_ring.h"
#include "tools/common/web_page.h"
#include "tools/releasekit/song_check.h"

namespace tools {
namespace {

// The view borrows the vector's bytes: it is good only until the vector is resized or destroyed.
core::ByteView View(const std::vector<uint8_t>& bytes) { return core::ByteView{bytes.data(), bytes.size()}; }

// Sizes are compared first, so memcmp cannot read past the shorter side. Two empty sides are equal
// and skip memcmp, whose pointers might be null.
bool Same(core::ByteView a, const std::vector<uint8_t>& b) {
  return a.size == b.size() && (b.empty() || std::memcmp(a.data, b.data(), b.size()) == 0);
}

// The one GIF of the slot's size in `bytes`, in the show's layout, to its trailer byte. Empty
// when there is none or more than one.
core::ByteView FindPicture(const std::vector<uint8_t>& bytes, int width, int height) {
  // Two matches are as bad as none, since nothing tells which of them the program shows. An empty
  // result also means PatchProgram finds no match and keeps the release's picture in the pack.
  core::ByteView found;
  int count = 0;
  const char* signature = "GIF8";
  // The search moves on by one byte after each hit, so a chance "GIF8" among other data cannot
  // hide a real picture right behind it.
  for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), signature, signature + 4)) != bytes.end();
       ++at) {
    const core::ByteView rest{&*at, static_cast<size_t>(bytes.end() - at)};
    std::string why;
    const size_t extent = app::ShowPictureExtent(rest, width, height, &why);
    // Zero covers both a stray "GIF8" and a picture of another size; neither counts towards the
    // one match.
    if (extent == 0) continue;
    found = core::ByteView{rest.data, extent};
    ++count;
  }
  return count == 1 ? found : core::ByteView{};
}

// The one module in `bytes` the loader accepts, to its last byte.
core::ByteView FindModule(const std::vector<uint8_t>& bytes) {
  // Works as FindPicture does, with ModuleExtent deciding whether a "FC14" starts a real module
  // and where it ends.
  core::ByteView found;
  int count = 0;
  const char* magic = "FC14";
  for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), magic, magic + 4)) != bytes.end(); ++at) {
    const size_t offset = static_cast<size_t>(at - bytes.begin());
    const size_t extent = ModuleExtent(&bytes[offset], bytes.size() - offset);
    if (extent == 0) continue;
    found = core::ByteView{&bytes[offset], extent};
    ++count;
  }
  return count == 1 ? found : core::ByteView{};
}

}  // namespace

// Takes its own copy of the bytes because it cuts them down step by step: signature, then pack,
// then the block is located in what remains. Pictures and song are searched last, in the bytes
// `program` keeps.
bool OpenProgram(std::vector<uint8_t> bytes, ProgramFile* program, std::string* error) {
  *program = ProgramFile();
  std::vector<uint8_t> pack;
  // introtool itself carries the page's element tags among its strings: a page also starts
  // like one.
  const auto first = std::find_if(bytes.begin(), bytes.end(), [](uint8_t c) { return !std::isspace(c); });
  if (first != bytes.end() && *first == '<' && IsWebPage(bytes)) {
    std::string why;
    if (!ExtractPageRelease(bytes, &pack, &why)) {
      // The page stays as it is, its damaged element included, and opening goes on: the block can
      // still be found.
      program->packDamage = why;
    } else {
      // An empty pack takes the release element out, so that `body` is the page alone.
      bytes = WithPageRelease(bytes, {});
    }
  } else {
    // The signature has to go before the pack is looked for: the pack is recognised by the end of
    // the file, and in a signed program the certificate table stands there.
    core::PeSignature signature;
    if (core::FindPeSignature(bytes.data(), bytes.size(), bytes.size(), &signature)) {
      bytes.resize(static_cast<size_t>(
          core::SignedContentEnd(signature, bytes.data(), static_cast<size_t>(signature.tableAt))));
      // Clears the eight bytes of the header's security entry, which would otherwise still point
      // at the table just cut off.
      std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(signature.entryAt), 8, 0);
      program->wasSigned = true;
      program->checksumAt = signature.checksumAt;
    }
    const size_t packSize = data::ReleasePackSize(bytes.data(), bytes.size());
    core::ReleaseTrailer trailer{};
    // The tail is copied before the file is shortened: of 1000 bytes with a 200-byte pack, the
    // last 200 become `pack` and the first 800 stay.
    if (packSize > 0) {
      pack.assign(bytes.end() - static_cast<std::ptrdiff_t>(packSize), bytes.end());
      bytes.resize(bytes.size() - packSize);
    } else if (bytes.size() >= core::kReleaseTrailerSize &&
               core::ReadReleaseTrailer(bytes.data() + bytes.size() - core::kReleaseTrailerSize, &trailer)) {
      // A trailer that claims more than the file holds: the pack is cut short, and where the
      // program ends is not known, so the file stays as it is.
      program->packDamage = "the release pack is cut short (its trailer claims " +
                            std::to_string(trailer.length) + " bytes; the whole file before it holds " +
                            std::to_string(bytes.size() - core::kReleaseTrailerSize) + ")";
    }
  }
  // `bytes` is moved away here and must not be used afterwards; from now on the program's bytes
  // are in `program->body`.
  if (!LocateBlock(std::move(bytes), &program->body, error)) return false;
  if (!pack.empty()) {
    app::ShowContent ignored;
    std::string why;
    // The show's own reader judges the pack, so that the kit and the program agree on what is
    // damaged. The content it fills in is not needed.
    if (app::UseReleasePack(pack.data(), pack.size(), &ignored, &why) == app::ReleaseState::kDamaged) {
      program->packDamage = why;
    } else {
      data::ReadReleasePack(pack.data(), pack.size(), &program->entries, &why);
    }
  }
  // The entries are views into this vector. Moving it hands over the same buffer and keeps them
  // valid; a copy would leave them pointing at freed memory.
  program->pack = std::move(pack);
  // Whatever the damage, no entry is kept, so ProgramAssets falls back to the program's own.
  if (!program->packDamage.empty()) program->entries = data::ReleasePack();
  // A web page carries its module packed, so the search runs over the inflated bytes. The views
  // found point into `body`: a copied ProgramFile would still refer to the original's bytes.
  const std::vector<uint8_t>& holder =
      program->body.kind == BlockFile::kWebPage ? program->body.inflated : program->body.bytes;
  for (int slot = 0; slot < app::kReleasePictureCount; ++slot) {
    const app::ReleasePictureSlot& size = app::kReleasePictureSlots[slot];
    // The carried pack has been cut off by now. Otherwise a picture in it could be taken for the
    // built-in one, or be a second match that makes the result empty.
    program->ownPictures[slot] = FindPicture(holder, size.width, size.height);
  }
  program->ownSong = FindModule(holder);
  return true;
}

// The assets are copies, so they outlive `program`. Start has no built-in counterpart here and
// stays empty without a pack entry.
ReleaseAssets ProgramAssets(const ProgramFile& program) {
  ReleaseAssets assets;
  const auto pick = [](core::ByteView packed, core::ByteView own) {
    const core::ByteView use = packed.empty() ? own : packed;
    return std::vector<uint8_t>(use.data, use.data + use.size);
  };
  for (int slot = 0; slot < app::kReleasePictureCount; ++slot) {
    assets.pictures[slot] =
        pick(program.entries.entries[app::kReleasePictureSlots[slot].packEntry], program.ownPictures[slot]);
  }
  assets.song = pick(program.entries.entries[data::kPackSong], program.ownSong);
  assets.start = pick(program.entries.entries[data::kPackStart], core::ByteView{});
  const core::ByteView ring = program.entries.entries[data::kPackRing];
  // The built-in ring is taken by its length, kRingLength characters, and does not rely on a
  // terminator.
  assets.ring = ring.empty() ? std::string(scene::ringText, kRingLength)
                             : std::string(reinterpret_cast<const char*>(ring.data), ring.size);
  return assets;
}

// The order must be that of the picture slots with the song last, because AssetFile and
// DumpAssetLines use the same index.
const char* const kAssetFileNames[kAssetFileCount] = {
    "logo.gif", "signature.gif", "font8.gif", "font12.gif", "font16.gif", "balls.gif", "song.fc14"};

// The index just past the pictures means the song: with the six picture slots, k 0 to 5 are
// pictures and 6 is the song.
const std::vector<uint8_t>& AssetFile(const ReleaseAssets& assets, int k) {
  return k < app::kReleasePictureCount ? assets.pictures[k] : assets.song;
}

// `names` is a reference to an array, so the compiler refuses a caller whose array has another
// length.
std::string DumpAssetLines(const ReleaseAssets& assets, const std::string (&names)[kAssetFileCount]) {
  std::string lines =
      "\n# The release's pictures and song, relative to this file's folder (a line left out: the\n"
      "# program's own), and the ring's text (at most 31 characters of the 16-px font).\n";
  for (int k = 0; k < kAssetFileCount; ++k) {
    if (AssetFile(assets, k).empty()) continue;
    lines += std::string(k < app::kReleasePictureCount ? kPictureKeys[k] : "song") + " " +
             QuoteValue(names[k]) + "\n";
  }
  return lines + "ring " + QuoteValue(assets.ring) + "\n" + DumpStartLines(assets.start);
}

// The pack's entries are views into `release`, put together only to be written out by
// WriteReleasePack; `release` must stay unchanged until then.
std::vector<uint8_t> PatchProgram(const ProgramFile& program, const Release& release) {
  const ReleaseAssets& assets = release.assets;
  // What equals the program's own stays out of the pack.
  data::ReleasePack pack;
  for (int slot = 0; slot < app::kReleasePictureCount; ++slot) {
    const std::vector<uint8_t>& picture = assets.pictures[slot];
    if (!picture.empty() && !Same(program.ownPictures[slot], picture))
      pack.entries[app::kReleasePictureSlots[slot].packEntry] = View(picture);
  }
  if (!assets.song.empty() && !Same(program.ownSong, assets.song))
    pack.entries[data::kPackSong] = View(assets.song);
  // Compared over the full kRingLength, which works because CheckRelease pads the ring with spaces
  // to that length.
  if (!assets.ring.empty() && assets.ring != std::string(scene::ringText, kRingLength)) {
    pack.entries[data::kPackRing] =
        core::ByteView{reinterpret_cast<const uint8_t*>(assets.ring.data()), assets.ring.size()};
  }
  // There is no built-in start entry to compare with, so it goes in whenever the release has one.
  if (!assets.start.empty()) pack.entries[data::kPackStart] = View(assets.start);
  const std::vector<uint8_t> packBytes = data::WriteReleasePack(pack);
  // `body` no longer has the old pack, so adding the new one replaces it rather than stacking a
  // second behind it.
  std::vector<uint8_t> out = WithBlock(program.body, release.block);
  if (program.body.kind == BlockFile::kWebPage) return WithPageRelease(out, packBytes);
  out.insert(out.end(), packBytes.begin(), packBytes.end());
  // Must come last: the checksum covers the new block and the pack, and any later change would
  // make it wrong. It is stored low byte first, so 0x12345678 becomes 78 56 34 12.
  if (program.wasSigned) {
    const uint32_t checksum = core::PeChecksum(out.data(), out.size(), program.checksumAt);
    for (int i = 0; i < 4; ++i) out[program.checksumAt + i] = static_cast<uint8_t>(checksum >> (8 * i));
  }
  return out;
}

// Opens the output afresh with OpenProgram instead of trusting what PatchProgram had in memory, so
// a mistake in writing shows up here.
bool ReadsBackAs(const std::vector<uint8_t>& patched, const Release& release, std::string* error) {
  ProgramFile file;
  std::string why;
  if (!OpenProgram(patched, &file, &why)) {
    *error = "the patched program cannot be read back: " + why;
    return false;
  }
  if (BlockOf(file.body) != release.block) {
    *error = "the patched program's text block is not the release's";
    return false;
  }
  app::ShowContent content;
  // `packDamage` is looked at first because a pack that is cut short leaves `file.pack` empty,
  // with nothing in it for UseReleasePack to refuse.
  if (!file.packDamage.empty() || app::UseReleasePack(file.pack.data(), file.pack.size(), &content, &why) ==
                                      app::ReleaseState::kDamaged) {
    *error = "the patched program refuses its own release pack: " +
             (file.packDamage.empty() ? why : file.packDamage);
    return false;
  }
  const ReleaseAssets& assets = release.assets;
  struct Part {
    const char* what;
    core::ByteView used, own;
    const std::vector<uint8_t>& wanted;
  };
  std::vector<Part> parts;
  for (int slot = 0; slot < app::kReleasePictureCount; ++slot) {
    parts.push_back({data::kPackEntryNames[app::kReleasePictureSlots[slot].packEntry],
                     content.pictures[app::kReleasePictureSlots[slot].pictureIndex], file.ownPictures[slot],
                     assets.pictures[slot]});
  }
  parts.push_back({"song", content.song, file.ownSong, assets.song});
  for (const Part& part : parts) {
    // PatchProgram leaves out what equals the program's own, so a part missing from the pack is
    // compared with the built-in one.
    const core::ByteView used = part.used.empty() ? part.own : part.used;
    if (!part.wanted.empty() && !Same(used, part.wanted)) {
      *error = std::string("the patched program does not use the release's ") + part.what;
      return false;
    }
    // A part the release leaves out must not come from the pack either; this would catch an old
    // pack's entry that survived the patch.
    if (part.wanted.empty() && !part.used.empty()) {
      *error = std::string("the patched program uses a ") + part.what + " the release does not name";
      return false;
    }
  }
  const std::string ring =
      content.ringText.empty()
          ? std::string(scene::ringText, kRingLength)
          : std::string(reinterpret_cast<const char*>(content.ringText.data), content.ringText.size);
  // The same two cases for the ring: with none in the release the pack must have none, otherwise
  // the text in use must match exactly.
  if (assets.ring.empty() ? !content.ringText.empty() : ring != assets.ring) {
    *error = "the patched program does not use the release's ring text";
    return false;
  }
  return true;
}

// The output is emptied on failure so that a caller cannot write out a program that did not pass;
// `error` then holds the line from ReadsBackAs.
bool PatchAndReadBack(const ProgramFile& program, const Release& release, std::vector<uint8_t>* out,
                      std::string* error) {
  *out = PatchProgram(program, release);
  if (ReadsBackAs(*out, release, error)) return true;
  out->clear();
  return false;
}

std::string SignatureRemovedNote(const std::string& program) {
  return program + " was signed; the patch removes its signature: sign the patched program again";
}

}  // namespace tools
