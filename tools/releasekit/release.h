// release.h -- a whole release as the kit checks it: the release file's texts with the pictures,
// the song and the ring text it names, all over bytes in memory (the commands read the files;
// a page may hand them in). What it brings beside the texts is ready to go into a release pack.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/release_content.h"
#include "app/show.h"
#include "tools/releasekit/text_format.h"

namespace tools {

// The files a release file names, by the names it uses (its FILE values), with their bytes.
using ReleaseFiles = std::map<std::string, std::vector<uint8_t>>;
// The files a release file names that could not be read, with the file layer's one-line reason.
using FileRefusals = std::map<std::string, std::string>;

// What a release brings beside its texts; empty: the program's own.
struct ReleaseAssets {
  // The show's GIF layout at each slot's size, by app::kReleasePictureSlots (logo 448 x 88,
  // signature 40 x 8, the fonts 512 x 8, 512 x 12 and 640 x 16, the balls 256 x 64).
  std::vector<uint8_t> pictures[app::kReleasePictureCount];
  std::vector<uint8_t> song;   // a module the player takes
  std::string ring;            // kRingLength characters, padded with spaces
  std::vector<uint8_t> start;  // the start line's pack entry (data/start_entry.h)
};

struct Release {
  TextDocument doc;
  Block block{};
  ReleaseAssets assets;
};

// The names of the files a release text names (its picture and song lines), for the
// file layer to read; a text that does not parse names what it can.
std::vector<std::string> NamedFiles(const std::string& text);

// Reads and checks a release: its encoding and texts (ParseAndCheck), each picture (readable,
// the slot's exact size, the colour-key rule, partial transparency, how far the reduction to
// 256 colours moves its colours; for the fonts and balls also pixels where the show never draws,
// glyphs too faint once softened, and characters of the texts whose cell the release's font
// leaves empty), the song (the loader's checks, a play-through of its sequence:
// clipping, a silent start, its length as a note). Problems in line order; false when any is an
// error. On success `release` holds the block and the assets. A named file missing from `files`
// is an error at its line, with its reason from `refusals` when one is given.
bool CheckRelease(const std::string& text, const ReleaseFiles& files, Release* release,
                  std::vector<Problem>* problems, const FileRefusals* refusals = nullptr);

// The show content of a checked release: its block, pictures, song and ring; views into
// `release`, which must outlive the show.
app::ShowContent ShowContentOf(const Release& release);

}  // namespace tools
