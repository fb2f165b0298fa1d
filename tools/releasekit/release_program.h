// release_program.h -- one of our programs (intro, introtool, intro.exe, introtool.exe, the web
// page) as the release kit sees it: its text block, the pictures and the song built into it,
// and the release pack it carries; and the program with a new release in place of the old one.
// All over bytes in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/plain_types.h"
#include "data/release_pack.h"
#include "tools/releasekit/block_file.h"
#include "tools/releasekit/release.h"

namespace tools {

struct ProgramFile {
  // The program without its release pack (the page: without its release element), its block
  // located in it.
  BlockFile body;
  // The pack it carries (the file's tail, or the page's element), empty when none.
  std::vector<uint8_t> pack;
  // When the pack is damaged: what is wrong with it, in one line (the program would say so and
  // use its own pictures, song and ring).
  std::string packDamage;
  // The pack's entries (views into `pack`) when it is whole.
  data::ReleasePack entries;
  // The pictures and the song built into the program, found in its bytes (the page: in its
  // module); empty where none was found. Views into `body`.
  core::ByteView ownPictures[app::kReleasePictureCount];  // by app::kReleasePictureSlots
  core::ByteView ownSong;
  // A Windows program that was signed: `body` is the program as it was before signing (its
  // certificate table and padding cut off, its security entry zeroed), and a patch writes its
  // PE checksum anew at `checksumAt`. The signature would not hold for a patched program.
  bool wasSigned = false;
  size_t checksumAt = 0;
};

// What a patch of a signed program says, in one line.
std::string SignatureRemovedNote(const std::string& program);

// Recognises the file, finds its block, its pack and its own pictures and song. False with a
// one-line reason when it is not one of our programs (no block, or more than one). A damaged
// pack is not a failure: `packDamage` names it.
bool OpenProgram(std::vector<uint8_t> bytes, ProgramFile* program, std::string* error);

// What the program shows today beside its texts: the pack's pictures, song and ring where it has
// a whole pack with them, its own otherwise (a picture or song not found stays empty).
ReleaseAssets ProgramAssets(const ProgramFile& program);

// The files `dump --assets` writes, in the order of the release lines: each picture slot's
// (logo.gif, signature.gif, font8.gif, font12.gif, font16.gif, balls.gif), then the song's.
constexpr int kAssetFileCount = app::kReleasePictureCount + 1;
extern const char* const kAssetFileNames[kAssetFileCount];
// The bytes of asset file k of `assets` (a picture slot's, then the song).
const std::vector<uint8_t>& AssetFile(const ReleaseAssets& assets, int k);

// The release file's lines for `assets` as `dump --assets` writes them: a comment, `key NAME`
// for each picture and the song that is not empty (NAME: `names`, by kAssetFileNames' order),
// then the ring; every value quoted by QuoteValue.
std::string DumpAssetLines(const ReleaseAssets& assets, const std::string (&names)[kAssetFileCount]);

// The program with the release in it: its block, and a pack of what differs from the program's
// own (none at all when nothing does), in place of any pack it had; without the signature it
// had (wasSigned).
std::vector<uint8_t> PatchProgram(const ProgramFile& program, const Release& release);

// Whether `patched` (what PatchProgram wrote) is read back by the program's own reader as the
// release: its block the release's, its pack used (app::UseReleasePack) and showing the
// release's pictures, song and ring, the program's own where the release leaves one out.
// False with one line in `error` when not.
bool ReadsBackAs(const std::vector<uint8_t>& patched, const Release& release, std::string* error);

// PatchProgram, then ReadsBackAs on its output: false (and `out` left empty) with one line when
// the program would not use the release as it was checked.
bool PatchAndReadBack(const ProgramFile& program, const Release& release, std::vector<uint8_t>* out,
                      std::string* error);

}  // namespace tools
