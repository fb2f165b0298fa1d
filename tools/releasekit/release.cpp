// release.cpp -- checking a release's texts, pictures and song together, each problem at the
// line that names it.
#include "tools/releasekit/release.h"

#include <algorithm>
#include <cstdio>

#include "app/release_content.h"
#include "data/release_pack.h"
#include "data/start_entry.h"
#include "tools/releasekit/picture_import.h"
#include "tools/releasekit/song_check.h"

namespace tools {
namespace {

// A mean colour change of more than this many steps of 255 shows as banding or grain.
constexpr double kVisibleMeanChange = 3.0;

void Add(std::vector<Problem>* problems, int line, bool error, const std::string& message) {
  problems->push_back({line, error, message});
}

void Note(std::vector<Problem>* problems, int line, const std::string& message) {
  problems->push_back({line, false, message, true});
}

const std::vector<uint8_t>* FindFile(const ReleaseFiles& files, const FileRefusals* refusals,
                                     const Field& field, const char* what, std::vector<Problem>* problems) {
  const auto found = files.find(field.text);
  if (found != files.end()) return &found->second;
  std::string message = std::string("cannot read the ") + what + " file '" + field.text + "'";
  if (refusals) {
    const auto reason = refusals->find(field.text);
    if (reason != refusals->end()) message += " (" + reason->second + ")";
  }
  Add(problems, field.line, true, message);
  return nullptr;
}

// What a release pack carries of an entry, or an error at the line that names it.
bool FitsPack(const Field& field, int entry, const std::string& what, size_t size,
              std::vector<Problem>* problems) {
  const size_t limit = data::MaxPackEntryBytes(entry);
  if (size <= limit) return true;
  Add(problems, field.line, true,
      what + " is " + std::to_string(size) + " bytes; a release pack carries at most " +
          std::to_string(limit) + " (" + std::to_string(limit >> 20) + " MiB)");
  return false;
}

void LeftOut(const Field& field, const std::string& what, size_t size, size_t extent, const char* end,
             std::vector<Problem>* problems) {
  if (extent == size) return;
  Add(problems, field.line, false,
      "the " + std::to_string(size - extent) + " bytes after the end of " + what + " (" + end +
          ") are left out");
}

void CheckPicture(const Field& field, int entry, const ReleaseFiles& files, const FileRefusals* refusals,
                  std::vector<uint8_t>* gif, std::vector<Problem>* problems) {
  const char* slot = entry == data::kPackLogo ? "logo" : "signature";
  if (field.line == 0) return;
  const std::vector<uint8_t>* bytes = FindFile(files, refusals, field, slot, problems);
  if (!bytes) return;
  const ImportTarget& target = *FindImportTarget(slot);
  const std::string what = std::string("the ") + slot + " '" + field.text + "'";
  std::string reason;
  // A picture already in the show's layout (as `dump --assets` writes them) goes in unchanged,
  // up to its trailer.
  const size_t extent = app::ShowPictureExtent(core::ByteView{bytes->data(), bytes->size()}, target.width,
                                               target.height, &reason);
  if (extent > 0) {
    LeftOut(field, what, bytes->size(), extent, "its GIF trailer", problems);
    if (FitsPack(field, entry, what, extent, problems)) gif->assign(bytes->begin(), bytes->begin() + extent);
    return;
  }
  ImportReport report;
  std::string error;
  if (!ImportPicture(bytes->data(), bytes->size(), target, gif, &report, &error)) {
    Add(problems, field.line, true, what + ": " + error);
    return;
  }
  if (!FitsPack(field, entry, what, gif->size(), problems)) gif->clear();
  if (report.partlyTransparent > 0) {
    Add(problems, field.line, false,
        what + " has " + std::to_string(report.partlyTransparent) +
            " partly transparent pixels: the show has no partial transparency, so those below half "
            "become clear and the rest opaque (it softens the edges itself)");
  }
  if (report.meanChange > kVisibleMeanChange) {
    char figures[96];
    std::snprintf(figures, sizeof figures, "%.1f on average and by up to %d of 255 (over %.0f",
                  report.meanChange, report.largestChange, kVisibleMeanChange);
    Add(problems, field.line, false,
        "reducing " + what + " to 256 colours changes it visibly: its colours move by " + figures +
            " on average shows as banding or grain; fewer colours or flatter gradients keep it exact)");
  }
}

void CheckSongFile(const Field& field, const ReleaseFiles& files, const FileRefusals* refusals,
                   std::vector<uint8_t>* song, std::vector<Problem>* problems) {
  if (field.line == 0) return;
  const std::vector<uint8_t>* bytes = FindFile(files, refusals, field, "song", problems);
  if (!bytes) return;
  const std::string what = "the song '" + field.text + "'";
  // A module has no size of its own: it goes in to its extent, the rest of the file left out.
  const size_t extent = ModuleExtent(bytes->data(), bytes->size());
  const SongReport report = CheckSongKept(bytes->data(), extent > 0 ? extent : bytes->size());
  if (!report.accepted) {
    Add(problems, field.line, true, what + " is not a module the player can play: " + report.refusal);
    return;
  }
  LeftOut(field, what, bytes->size(), extent, "the module's last sample", problems);
  if (!FitsPack(field, data::kPackSong, what, extent, problems)) return;
  song->assign(bytes->begin(), bytes->begin() + extent);
  if (report.silentTicks >= kSilentStartTicks) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(report.silentTicks) / 50);
    Add(problems, field.line, false,
        what + " is silent for its first " + text + " seconds (the show starts with it)");
  }
  if (report.clippedSamples > 0) {
    Add(problems, field.line, false,
        what + " clips: " + std::to_string(report.clippedSamples) +
            " samples reach full scale, the first at " + TicksAsTime(report.firstClipTick) +
            " (lower its volumes)");
  }
  if (report.lengthTicks > 0) {
    Note(problems, field.line, what + " plays " + TicksAsTime(report.lengthTicks) + ", then repeats");
  } else {
    Note(problems, field.line,
         what + " plays on for over " + TicksAsTime(kSongCheckTicks) + " without coming back to its start");
  }
}

}  // namespace

std::vector<std::string> NamedFiles(const std::string& text) {
  TextDocument doc;
  std::vector<Problem> ignored;
  ParseText(text, &doc, &ignored);
  std::vector<std::string> names;
  for (const Field* field : {&doc.logo, &doc.signature, &doc.song}) {
    if (field->line != 0) names.push_back(field->text);
  }
  return names;
}

bool CheckRelease(const std::string& text, const ReleaseFiles& files, Release* release,
                  std::vector<Problem>* problems, const FileRefusals* refusals) {
  *release = Release();
  std::vector<Problem> found;
  ParseAndCheck(text, &release->doc, &found);
  const TextDocument& doc = release->doc;
  CheckPicture(doc.logo, data::kPackLogo, files, refusals, &release->assets.logo, &found);
  CheckPicture(doc.signature, data::kPackSignature, files, refusals, &release->assets.signature, &found);
  CheckSongFile(doc.song, files, refusals, &release->assets.song, &found);
  if (doc.ring.line != 0 && doc.ring.text.size() <= static_cast<size_t>(kRingLength)) {
    release->assets.ring = doc.ring.text;
    release->assets.ring.resize(kRingLength, ' ');
  }
  if (doc.startLine != 0) release->assets.start = data::WriteStartEntry(doc.start);
  std::stable_sort(found.begin(), found.end(),
                   [](const Problem& a, const Problem& b) { return a.line < b.line; });
  const bool ok = std::none_of(found.begin(), found.end(), [](const Problem& p) { return p.error; });
  problems->insert(problems->end(), found.begin(), found.end());
  if (ok) release->block = BuildBlock(doc);
  return ok;
}

app::ShowContent ShowContentOf(const Release& release) {
  app::ShowContent content;
  content.textBlock = release.block.data();
  const ReleaseAssets& assets = release.assets;
  const auto view = [](const auto& bytes) {
    return core::ByteView{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  };
  for (const app::ReleasePictureSlot& slot : app::kReleasePictureSlots) {
    const std::vector<uint8_t>& picture = slot.packEntry == data::kPackLogo ? assets.logo : assets.signature;
    if (!picture.empty()) content.pictures[slot.pictureIndex] = view(picture);
  }
  if (!assets.song.empty()) content.song = view(assets.song);
  if (!assets.ring.empty()) content.ringText = view(assets.ring);
  if (!assets.start.empty()) content.start = view(assets.start);
  return content;
}

}  // namespace tools
