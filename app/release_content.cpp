// release_content.cpp -- every entry of a release pack tried as the show will use it, before
// any of it is used.
#include "app/release_content.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "data/start_entry.h"
#include "gfx/gif/gif_decoder.h"
#include "gfx/gif/gif_layout.h"
#include "gfx/show_pictures.h"
#include "menu/text_block.h"
#include "music/module_check.h"

namespace app {

// Tests a whole release pack before the show's content takes anything from it. UseReleasePack goes
// over this table twice: first to pass each picture present through IsShowPicture, which relies on
// ShowPictureExtent, then, once the song and start line have passed too, to store the views. A
// row's pictureIndex is not its row number: the signature stands in row 1 but fills index 5.
const ReleasePictureSlot kReleasePictureSlots[kReleasePictureCount] = {
    {data::kPackLogo, 0, 448, 88},   {data::kPackSignature, 5, 40, 8}, {data::kPackFont8, 2, 512, 8},
    {data::kPackFont12, 3, 512, 12}, {data::kPackFont16, 4, 640, 16},  {data::kPackBalls, 1, 256, 64},
};

namespace {

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

size_t ShowPictureExtent(core::ByteView bytes, int width, int height, std::string* why) {
  gfx::GifLayout layout;
  const gfx::GifLayoutFault fault = gfx::WalkGifLayout(bytes.data, bytes.size, &layout);
  if (fault == gfx::GifLayoutFault::kNotGif) {
    *why = "is not a GIF picture of the show's layout";
    return 0;
  }
  // Compared before the remaining faults, so a picture both wrong in size and cut short is refused
  // for its size.
  if (layout.width != width || layout.height != height) {
    *why = "is " + Size(layout.width, layout.height) + "; it must be " + Size(width, height);
    return 0;
  }
  if (fault == gfx::GifLayoutFault::kLayout) {
    *why = "is not in the show's GIF layout (a 256-entry colour table, then one whole, plain image)";
    return 0;
  }
  // A trial decode: the pixels (39,424 for a 448x88 slot) are dropped on return, and only success
  // counts.
  const auto decoder = std::make_unique<gfx::GifDecoder>();
  const auto pixels = std::make_unique<uint32_t[]>(static_cast<size_t>(width) * height);
  // A cut-short picture never reaches the decoder, and the decoder gets just the walked extent,
  // not any bytes behind it.
  if (fault == gfx::GifLayoutFault::kCutShort ||
      !decoder->Decode(bytes.data, layout.extent, pixels.get(), static_cast<size_t>(width) * height)) {
    *why = "does not decode (its picture data is cut short or damaged)";
    return 0;
  }
  return layout.extent;
}

bool IsShowPicture(core::ByteView bytes, int width, int height, std::string* why) {
  const size_t extent = ShowPictureExtent(bytes, width, height, why);
  if (extent == 0) return false;
  // With 5,000 bytes and an extent of 4,990, the picture itself decodes but the entry is refused
  // for the 10 left over.
  if (extent != bytes.size) {
    *why = "has " + std::to_string(bytes.size - extent) + " bytes after the GIF's trailer";
    return false;
  }
  return true;
}

ReleaseState UseReleasePack(const uint8_t* bytes, size_t size, ShowContent* content, std::string* why) {
  data::ReleasePack pack;
  const data::PackState state = data::ReadReleasePack(bytes, size, &pack, why);
  if (state == data::PackState::kNone) return ReleaseState::kNone;
  if (state == data::PackState::kDamaged) return ReleaseState::kDamaged;
  for (const ReleasePictureSlot& slot : kReleasePictureSlots) {
    const core::ByteView picture = pack.entries[slot.packEntry];
    std::string reason;
    // An empty entry is no fault; that slot keeps what `content` already holds.
    if (!picture.empty() && !IsShowPicture(picture, slot.width, slot.height, &reason)) {
      *why = std::string("the ") + data::kPackEntryNames[slot.packEntry] + " in the release pack " + reason;
      return ReleaseState::kDamaged;
    }
  }
  const core::ByteView song = pack.entries[data::kPackSong];
  if (!song.empty()) {
    const music::ModuleVerdict verdict = music::CheckModule(song.data, song.size);
    if (!verdict.accepted) {
      *why =
          std::string("the song in the release pack is not a module the player can play: ") + verdict.reason;
      return ReleaseState::kDamaged;
    }
  }
  const core::ByteView start = pack.entries[data::kPackStart];
  std::vector<std::string> words;
  // The words are parsed only as a test; `content` receives the raw entry, which its user parses
  // again.
  if (!start.empty() && !data::ReadStartEntry(start, &words, why)) return ReleaseState::kDamaged;
  // Nothing below can fail. Storing any view earlier would leave `content` half changed when a
  // later entry is refused.
  for (const ReleasePictureSlot& slot : kReleasePictureSlots) {
    if (!pack.entries[slot.packEntry].empty())
      content->pictures[slot.pictureIndex] = pack.entries[slot.packEntry];
  }
  if (!song.empty()) content->song = song;
  if (!pack.entries[data::kPackRing].empty()) content->ringText = pack.entries[data::kPackRing];
  // Set even when empty, unlike the entries above, so a pack without a start line clears one
  // already in `content`.
  content->start = start;
  return ReleaseState::kUsed;
}

std::string DamagedReleaseLine(const std::string& why) {
  return why + "; the release's pictures, song and ring text are not used (the program's own are)";
}

std::string ProgramTitle() {
  // TextBlock reads a block it may write: it reads a copy here.
  unsigned char block[menu::kTextBlockSize];
  std::copy_n(menu::ProgramTextBlock(), menu::kTextBlockSize, block);
  const std::string_view title = menu::TextBlock(block).Title();
  // Copied into an owned string because `block` ends with this call; substr accepts a title
  // shorter than the limit.
  return std::string(title.substr(0, menu::kTitleSize));
}

}  // namespace app
