// release_content.cpp -- every entry of a release pack tried as the show will use it, before
// any of it is used.
#include "app/release_content.h"

#include <memory>
#include <vector>

#include "data/start_entry.h"
#include "gfx/gif/gif_decoder.h"
#include "gfx/show_pictures.h"
#include "music/module_check.h"

namespace app {

const ReleasePictureSlot kReleasePictureSlots[2] = {
    {data::kPackLogo, 0, 448, 88},
    {data::kPackSignature, 5, 40, 8},
};

namespace {

constexpr size_t kScreenOffset = 6;
constexpr size_t kImageDescriptorOffset = 13 + 768;
constexpr size_t kLzwOffset = kImageDescriptorOffset + 10;

int ReadLe16(const uint8_t* p) { return p[0] | p[1] << 8; }

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

bool IsShowPicture(core::ByteView bytes, int width, int height, std::string* why) {
  if (bytes.size < kLzwOffset + 1 || std::string(reinterpret_cast<const char*>(bytes.data), 4) != "GIF8") {
    *why = "is not a GIF picture of the show's layout";
    return false;
  }
  const uint8_t* p = bytes.data;
  const int screenWidth = ReadLe16(p + kScreenOffset), screenHeight = ReadLe16(p + kScreenOffset + 2);
  if (screenWidth != width || screenHeight != height) {
    *why = "is " + Size(screenWidth, screenHeight) + "; it must be " + Size(width, height);
    return false;
  }
  const uint8_t* image = p + kImageDescriptorOffset;
  if ((p[10] & 0x87) != 0x87 || image[0] != ',' || ReadLe16(image + 1) != 0 || ReadLe16(image + 3) != 0 ||
      ReadLe16(image + 5) != width || ReadLe16(image + 7) != height || (image[9] & 0xC0) != 0) {
    *why = "is not in the show's GIF layout (a 256-entry colour table, then one whole, plain image)";
    return false;
  }
  const auto decoder = std::make_unique<gfx::GifDecoder>();
  const auto pixels = std::make_unique<uint32_t[]>(static_cast<size_t>(width) * height);
  if (!decoder->Decode(bytes.data, bytes.size, pixels.get(), static_cast<size_t>(width) * height)) {
    *why = "does not decode (its picture data is cut short or damaged)";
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
  if (!start.empty() && !data::ReadStartEntry(start, &words, why)) return ReleaseState::kDamaged;
  for (const ReleasePictureSlot& slot : kReleasePictureSlots) {
    if (!pack.entries[slot.packEntry].empty())
      content->pictures[slot.pictureIndex] = pack.entries[slot.packEntry];
  }
  if (!song.empty()) content->song = song;
  if (!pack.entries[data::kPackRing].empty()) content->ringText = pack.entries[data::kPackRing];
  content->start = start;
  return ReleaseState::kUsed;
}

std::string DamagedReleaseLine(const std::string& why) {
  return why + "; the release's pictures, song and ring text are not used (the program's own are)";
}

}  // namespace app
