// release_program.cpp -- the pack cut from a program and put back, and the program's own
// pictures and song found by their headers.
#include "tools/releasekit/release_program.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/release_content.h"
#include "scene/text_ring.h"
#include "tools/common/web_page.h"
#include "tools/releasekit/song_check.h"

namespace tools {
namespace {

core::ByteView View(const std::vector<uint8_t>& bytes) { return core::ByteView{bytes.data(), bytes.size()}; }

bool Same(core::ByteView a, const std::vector<uint8_t>& b) {
  return a.size == b.size() && (b.empty() || std::memcmp(a.data, b.data(), b.size()) == 0);
}

// The one GIF of the slot's size in `bytes`, in the show's layout, to its trailer byte. Empty
// when there is none or more than one.
core::ByteView FindPicture(const std::vector<uint8_t>& bytes, int width, int height) {
  const uint8_t screen[4] = {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                             static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8)};
  core::ByteView found;
  int count = 0;
  const char* signature = "GIF87a";
  for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), signature, signature + 6)) != bytes.end();
       ++at) {
    const size_t offset = static_cast<size_t>(at - bytes.begin());
    if (bytes.size() - offset < 10 || std::memcmp(&bytes[offset + 6], screen, 4) != 0) continue;
    const core::ByteView rest{&bytes[offset], bytes.size() - offset};
    std::string why;
    if (!app::IsShowPicture(rest, width, height, &why)) continue;
    // The LZW data: sub-blocks after the minimum code size, up to the terminator, then ';'.
    size_t end = 13 + 768 + 10 + 1;
    while (end < rest.size && rest.data[end] != 0) end += 1 + rest.data[end];
    if (end + 1 >= rest.size || rest.data[end + 1] != ';') continue;
    found = core::ByteView{rest.data, end + 2};
    ++count;
  }
  return count == 1 ? found : core::ByteView{};
}

// The one module in `bytes` the loader accepts, to its last byte.
core::ByteView FindModule(const std::vector<uint8_t>& bytes) {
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

bool OpenProgram(std::vector<uint8_t> bytes, ProgramFile* program, std::string* error) {
  *program = ProgramFile();
  std::vector<uint8_t> pack;
  // introtool itself carries the page's element tags among its strings: a page also starts
  // like one.
  const auto first = std::find_if(bytes.begin(), bytes.end(), [](uint8_t c) { return !std::isspace(c); });
  if (first != bytes.end() && *first == '<' && IsWebPage(bytes)) {
    std::string why;
    if (!ExtractPageRelease(bytes, &pack, &why)) {
      program->packDamage = why;
    } else {
      bytes = WithPageRelease(bytes, {});
    }
  } else {
    const size_t packSize = data::ReleasePackSize(bytes.data(), bytes.size());
    core::ReleaseTrailer trailer{};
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
  if (!LocateBlock(std::move(bytes), &program->body, error)) return false;
  if (!pack.empty()) {
    app::ShowContent ignored;
    std::string why;
    if (app::UseReleasePack(pack.data(), pack.size(), &ignored, &why) == app::ReleaseState::kDamaged) {
      program->packDamage = why;
    } else {
      data::ReadReleasePack(pack.data(), pack.size(), &program->entries, &why);
    }
  }
  program->pack = std::move(pack);
  if (!program->packDamage.empty()) program->entries = data::ReleasePack();
  const std::vector<uint8_t>& holder =
      program->body.kind == BlockFile::kWebPage ? program->body.module : program->body.bytes;
  program->ownLogo = FindPicture(holder, 448, 88);
  program->ownSignature = FindPicture(holder, 40, 8);
  program->ownSong = FindModule(holder);
  return true;
}

ReleaseAssets ProgramAssets(const ProgramFile& program) {
  ReleaseAssets assets;
  const auto pick = [](core::ByteView packed, core::ByteView own) {
    const core::ByteView use = packed.empty() ? own : packed;
    return std::vector<uint8_t>(use.data, use.data + use.size);
  };
  assets.logo = pick(program.entries.entries[data::kPackLogo], program.ownLogo);
  assets.signature = pick(program.entries.entries[data::kPackSignature], program.ownSignature);
  assets.song = pick(program.entries.entries[data::kPackSong], program.ownSong);
  assets.start = pick(program.entries.entries[data::kPackStart], core::ByteView{});
  const core::ByteView ring = program.entries.entries[data::kPackRing];
  assets.ring = ring.empty() ? std::string(scene::ringText, kRingLength)
                             : std::string(reinterpret_cast<const char*>(ring.data), ring.size);
  return assets;
}

std::vector<uint8_t> PatchProgram(const ProgramFile& program, const Release& release) {
  const ReleaseAssets& assets = release.assets;
  // What equals the program's own stays out of the pack.
  data::ReleasePack pack;
  if (!assets.logo.empty() && !Same(program.ownLogo, assets.logo))
    pack.entries[data::kPackLogo] = View(assets.logo);
  if (!assets.signature.empty() && !Same(program.ownSignature, assets.signature)) {
    pack.entries[data::kPackSignature] = View(assets.signature);
  }
  if (!assets.song.empty() && !Same(program.ownSong, assets.song))
    pack.entries[data::kPackSong] = View(assets.song);
  if (!assets.ring.empty() && assets.ring != std::string(scene::ringText, kRingLength)) {
    pack.entries[data::kPackRing] =
        core::ByteView{reinterpret_cast<const uint8_t*>(assets.ring.data()), assets.ring.size()};
  }
  if (!assets.start.empty()) pack.entries[data::kPackStart] = View(assets.start);
  const std::vector<uint8_t> packBytes = data::WriteReleasePack(pack);
  std::vector<uint8_t> out = WithBlock(program.body, release.block);
  if (program.body.kind == BlockFile::kWebPage) return WithPageRelease(out, packBytes);
  out.insert(out.end(), packBytes.begin(), packBytes.end());
  return out;
}

}  // namespace tools
