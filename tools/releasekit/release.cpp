// release.cpp -- checking a release's texts, pictures and song together, each problem at the
// line that names it.
#include "tools/releasekit/release.h"

#include <algorithm>
#include <cstdio>

#include "app/release_content.h"
#include "data/release_pack.h"
#include "data/start_entry.h"
#include "gfx/glyphs.h"
#include "gfx/image_texture.h"
#include "tools/releasekit/picture_cells.h"
#include "tools/releasekit/picture_import.h"
#include "tools/releasekit/song_check.h"

namespace tools {
namespace {

// A mean colour change of more than this many steps of 255 shows as banding or grain.
constexpr double kVisibleMeanChange = 3.0;

// Problems go in as they are found; CheckRelease puts them in line order at the end. One with
// `error` set makes CheckRelease return false and keeps the text block from being built, while one
// without it is a warning that lets the release through.
void Add(std::vector<Problem>* problems, int line, bool error, const std::string& message) {
  problems->push_back({line, error, message});
}

// The fourth member marks a note: it is listed with the other problems, but its `error` is false,
// so it cannot fail the release.
void Note(std::vector<Problem>* problems, int line, const std::string& message) {
  problems->push_back({line, false, message, true});
}

// Looks the file up by the exact text of the field. The pointer returned points into `files`, so
// the map must stay unchanged while it is in use. Null means the error has already been added, and
// the caller just returns.
const std::vector<uint8_t>* FindFile(const ReleaseFiles& files, const FileRefusals* refusals,
                                     const Field& field, const char* what, std::vector<Problem>* problems) {
  const auto found = files.find(field.text);
  if (found != files.end()) return &found->second;
  std::string message = std::string("cannot read the ") + what + " file '" + field.text + "'";
  // `refusals` is optional, and a file may be missing without having a reason there; the message
  // then ends after the name.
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
  // The limit belongs to the pack entry, and a size equal to it still fits. The message gives it
  // in bytes and in whole MiB by shifting: 8388608 >> 20 reads as 8.
  const size_t limit = data::MaxPackEntryBytes(entry);
  if (size <= limit) return true;
  Add(problems, field.line, true,
      what + " is " + std::to_string(size) + " bytes; a release pack carries at most " +
          std::to_string(limit) + " (" + std::to_string(limit >> 20) + " MiB)");
  return false;
}

// Gives a warning, not an error: a 1000-byte file whose content ends at byte 990 is reported with
// 10 bytes left out. `extent` must not exceed `size`, since the unsigned subtraction would wrap
// round to a huge count.
void LeftOut(const Field& field, const std::string& what, size_t size, size_t extent, const char* end,
             std::vector<Problem>* problems) {
  if (extent == size) return;
  Add(problems, field.line, false,
      "the " + std::to_string(size - extent) + " bytes after the end of " + what + " (" + end +
          ") are left out");
}

// CheckPicture uses one index for both kPictureKeys and kReleasePictureSlots, so the two tables
// must have the same length.
static_assert(kPictureKeyCount == app::kReleasePictureCount, "one release line a picture slot");

// The mask keeps 24 bits, so '#', six digits and the terminating zero fill the eight bytes
// exactly. Bits above them would add digits and have the text cut off: 0xFF00FF gives #FF00FF.
std::string Hex(int rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
  return text;
}

// What the show makes of a font or the balls cell by cell: pixels it never draws, a key colour
// that is not the background, glyphs that fade away when the edges are softened.
void CheckCells(const Field& field, const CellLayout& layout, const std::vector<uint8_t>& gif,
                CellReport* report, std::vector<Problem>* problems) {
  // No warning is added when the cells cannot be examined. CheckRelease tests `report.empty`
  // itself before it relies on the report.
  if (!ExamineCells(layout, gif, report)) return;
  const std::string what = std::string(layout.what) + " '" + field.text + "'";
  // A layout without a charset has no space cell whose colour could be compared with the key, so
  // the key counts as right there.
  const bool keyIsBackground = !layout.charset || report->backgroundRgb == report->keyRgb;
  if (!keyIsBackground) {
    Add(problems, field.line, false,
        what + ": the top-left pixel is " + Hex(report->keyRgb) + " but cell 0 (the space) is mostly " +
            Hex(report->backgroundRgb) + "; the show keys away only the top-left pixel's colour, so a " +
            Hex(report->backgroundRgb) + " background shows round every glyph");
  }
  // With the wrong key the whole background is stray: the key warning says it.
  if (report->strayPixels > 0 && keyIsBackground) {
    // Whole division turns the column into a cell number: x 19 at a pitch of 8 is cell 2. The
    // picture may be wider than its cells, so the result can lie past the last one; the message
    // below then leaves the cell's name out.
    const int cell = report->firstStrayX / layout.pitch;
    std::string drawn = "the show draws ";
    if (layout.pitch > layout.drawn)
      drawn += "the first " + std::to_string(layout.drawn) + " of each cell's " +
               std::to_string(layout.pitch) + " columns in ";
    // With a charset, cell 0 is the space and is not drawn, so the range in the message starts at
    // 1; without one it starts at 0.
    drawn += "cells " + std::string(layout.charset ? "1" : "0") + " to " +
             std::to_string(layout.cellCount - 1) + (layout.charset ? " (cell 0 is the space)" : "");
    Add(problems, field.line, false,
        what + " has " + std::to_string(report->strayPixels) +
            (report->strayPixels == 1 ? " pixel that will" : " pixels that will") +
            " not appear, the first at x " + std::to_string(report->firstStrayX) + ", y " +
            std::to_string(report->firstStrayY) +
            (cell < layout.cellCount ? " in " + CellName(layout, cell) : std::string()) + ": " + drawn);
  }
  // What follows is about edges softened into partial alpha, so a layout in colour-key mode is
  // done here.
  if (layout.alphaMode == gfx::AlphaColourKey) return;
  std::string faint;
  int count = 0;
  for (int cell = 0; cell < layout.cellCount; ++cell) {
    // An empty cell is blank rather than faint. CheckUsedCells reports it when one of the texts
    // needs it.
    if (report->empty[cell] || report->peakAlpha[cell] >= kFaintAlpha) continue;
    // The first eight faint cells are named and the rest counted, so 11 of them give eight names
    // "and 3 more". The count has already gone up when the separator is chosen, which is why the
    // first name (count 1) gets no comma.
    if (count++ < 8) faint += (count > 1 ? ", " : "") + CellName(layout, cell);
  }
  if (count > 0) {
    Add(problems, field.line, false,
        what + ": " + faint + (count > 8 ? " and " + std::to_string(count - 8) + " more" : std::string()) +
            " would show at under " + std::to_string(kFaintAlpha) +
            "/255 once the show softens the edges (each pixel takes the mean of its neighbours): draw "
            "strokes two pixels wide");
  }
}

// A character of the texts drawn from a cell the release's own font leaves empty: it shows as a
// gap. One warning a character, at the first line that uses it.
void CheckUsedCells(const TextDocument& doc, const Field& fontLine, const CellLayout& layout,
                    const CellReport& report, std::vector<Problem>* problems) {
  // Each font is checked against the texts drawn with it: the 12-px font against title, options,
  // heading, credits and prompt, the 8-px font against the scroller, the 16-px font against the
  // ring. For another slot the list stays empty and nothing is reported.
  std::vector<const Field*> texts;
  if (layout.slot == app::kReleaseFont12) {
    texts.push_back(&doc.title);
    for (const Field& option : doc.options) texts.push_back(&option);
    texts.push_back(&doc.heading);
    for (const Field& credit : doc.credits) texts.push_back(&credit);
    texts.push_back(&doc.prompt);
  } else if (layout.slot == app::kReleaseFont8) {
    texts.push_back(&doc.scroller);
  } else if (layout.slot == app::kReleaseFont16) {
    texts.push_back(&doc.ring);
  }
  std::string reported;
  for (const Field* text : texts) {
    if (text->line == 0) continue;
    for (const char c : text->text) {
      const int cell = gfx::FindGlyphCell(layout.charset, c);
      // Cell 0 is the space, which is meant to be blank, and a negative result is no index into
      // `empty`. `reported` is kept across the texts, so a character missing from both the title
      // and a credit is warned about once.
      if (cell <= 0 || !report.empty[cell] || reported.find(c) != std::string::npos) continue;
      reported += c;
      Add(problems, text->line, false,
          CellName(layout, cell) + " is used on this line, but its cell in " + layout.what + " '" +
              fontLine.text + "' (line " + std::to_string(fontLine.line) + ") is empty: it shows as a gap");
    }
  }
}

// Fills `gif` in one of two ways: a picture already in the show's layout is copied, any other goes
// through ImportPicture. CheckRelease takes an empty `gif` to mean there are no cells to check.
void CheckPicture(const Field& field, int pictureSlot, const ReleaseFiles& files,
                  const FileRefusals* refusals, std::vector<uint8_t>* gif, std::vector<Problem>* problems) {
  const char* slot = kPictureKeys[pictureSlot];
  const int entry = app::kReleasePictureSlots[pictureSlot].packEntry;
  // Leaving a picture out is no problem: its asset stays empty, which stands for the program's
  // own.
  if (field.line == 0) return;
  const std::vector<uint8_t>* bytes = FindFile(files, refusals, field, slot, problems);
  if (!bytes) return;
  // The result is dereferenced directly, so every key in kPictureKeys needs an import target.
  const ImportTarget& target = *FindImportTarget(slot);
  const std::string what = std::string("the ") + data::kPackEntryNames[entry] + " '" + field.text + "'";
  std::string reason;
  // A picture already in the show's layout (as `dump --assets` writes them) goes in unchanged,
  // up to its trailer.
  const size_t extent = app::ShowPictureExtent(core::ByteView{bytes->data(), bytes->size()}, target.width,
                                               target.height, &reason);
  // Zero is not yet an error here: the importer gets its try, and it is the importer's message
  // that is reported, not `reason`.
  if (extent > 0) {
    LeftOut(field, what, bytes->size(), extent, "its GIF trailer", problems);
    // The limit is applied to the extent, not to the file's size, so bytes after the trailer do
    // not count against it.
    if (FitsPack(field, entry, what, extent, problems)) gif->assign(bytes->begin(), bytes->begin() + extent);
    return;
  }
  ImportReport report;
  std::string error;
  if (!ImportPicture(bytes->data(), bytes->size(), target, gif, &report, &error)) {
    Add(problems, field.line, true, what + ": " + error);
    return;
  }
  // A converted picture too big for the pack is cleared again, so that the later steps treat the
  // slot as having no picture.
  if (!FitsPack(field, entry, what, gif->size(), problems)) gif->clear();
  if (report.partlyTransparent > 0) {
    Add(problems, field.line, false,
        what + " has " + std::to_string(report.partlyTransparent) +
            " partly transparent pixels: the show has no partial transparency, so those below half "
            "become clear and the rest opaque (it softens the edges itself)");
  }
  // A mean of exactly 3.0 passes without a warning. The format leaves its bracket open for the
  // message below to close: a mean of 3.4 and a largest change of 40 read "3.4 on average and by
  // up to 40 of 255 (over 3".
  if (report.meanChange > kVisibleMeanChange) {
    char figures[96];
    std::snprintf(figures, sizeof figures, "%.1f on average and by up to %d of 255 (over %.0f",
                  report.meanChange, report.largestChange, kVisibleMeanChange);
    Add(problems, field.line, false,
        "reducing " + what + " to 256 colours changes it visibly: its colours move by " + figures +
            " on average shows as banding or grain; fewer colours or flatter gradients keep it exact)");
  }
}

// `song` is filled only once the player's checks and the pack's limit are passed; the warnings and
// the note after that do not take it back.
void CheckSongFile(const Field& field, const ReleaseFiles& files, const FileRefusals* refusals,
                   std::vector<uint8_t>* song, std::vector<Problem>* problems) {
  if (field.line == 0) return;
  const std::vector<uint8_t>* bytes = FindFile(files, refusals, field, "song", problems);
  if (!bytes) return;
  const std::string what = "the song '" + field.text + "'";
  // A module has no size of its own: it goes in to its extent, the rest of the file left out.
  const size_t extent = ModuleExtent(bytes->data(), bytes->size());
  // When no extent is found the whole file goes to the checker, so that its refusal can tell the
  // maker what is wrong.
  const SongReport report = CheckSongKept(bytes->data(), extent > 0 ? extent : bytes->size());
  if (!report.accepted) {
    Add(problems, field.line, true, what + " is not a module the player can play: " + report.refusal);
    return;
  }
  LeftOut(field, what, bytes->size(), extent, "the module's last sample", problems);
  if (!FitsPack(field, data::kPackSong, what, extent, problems)) return;
  song->assign(bytes->begin(), bytes->begin() + extent);
  // Ticks come at 50 a second, so 125 silent ticks are reported as 2.5 seconds.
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
  // A length of zero means the play-through reached its limit of kSongCheckTicks without the song
  // repeating; the note then says so instead of giving a length.
  if (report.lengthTicks > 0) {
    Note(problems, field.line, what + " plays " + TicksAsTime(report.lengthTicks) + ", then repeats");
  } else {
    Note(problems, field.line,
         what + " plays on for over " + TicksAsTime(kSongCheckTicks) + " without coming back to its start");
  }
}

}  // namespace

// Parse problems are dropped because CheckRelease parses the same text again and reports them.
// Names come in slot order with the song last, and a file named on two lines is listed twice.
std::vector<std::string> NamedFiles(const std::string& text) {
  TextDocument doc;
  std::vector<Problem> ignored;
  ParseText(text, &doc, &ignored);
  std::vector<std::string> names;
  for (const Field& field : doc.pictures) {
    if (field.line != 0) names.push_back(field.text);
  }
  if (doc.song.line != 0) names.push_back(doc.song.text);
  return names;
}

// Works on a list of its own, so problems already in `problems` are neither reordered nor counted
// in the result. Errors in the texts do not stop the pictures and the song from being checked: one
// run shows the maker everything.
bool CheckRelease(const std::string& text, const ReleaseFiles& files, Release* release,
                  std::vector<Problem>* problems, const FileRefusals* refusals) {
  *release = Release();
  std::vector<Problem> found;
  ParseAndCheck(text, &release->doc, &found);
  const TextDocument& doc = release->doc;
  for (int slot = 0; slot < app::kReleasePictureCount; ++slot) {
    std::vector<uint8_t>& gif = release->assets.pictures[slot];
    CheckPicture(doc.pictures[slot], slot, files, refusals, &gif, &found);
    const CellLayout* layout = FindCellLayout(slot);
    CellReport report;
    // A slot without a cell layout, or one whose picture was left out or refused, has no cells to
    // examine. So the texts are compared with a font only when the release brings that font
    // itself.
    if (!layout || gif.empty()) continue;
    CheckCells(doc.pictures[slot], *layout, gif, &report, &found);
    // `report.empty` has no entries when the cells could not be examined, and CheckUsedCells
    // indexes it by cell number.
    if (layout->charset && !report.empty.empty())
      CheckUsedCells(doc, doc.pictures[slot], *layout, report, &found);
  }
  CheckSongFile(doc.song, files, refusals, &release->assets.song, &found);
  // A ring text over kRingLength is not taken into the assets. A shorter one is padded with
  // spaces, so a ring that is present has exactly kRingLength characters.
  if (doc.ring.line != 0 && doc.ring.text.size() <= static_cast<size_t>(kRingLength)) {
    release->assets.ring = doc.ring.text;
    release->assets.ring.resize(kRingLength, ' ');
  }
  if (doc.startLine != 0) release->assets.start = data::WriteStartEntry(doc.start);
  // The sort is stable, so problems on the same line keep the order of the checks: texts, then
  // pictures, then the song.
  std::stable_sort(found.begin(), found.end(),
                   [](const Problem& a, const Problem& b) { return a.line < b.line; });
  const bool ok = std::none_of(found.begin(), found.end(), [](const Problem& p) { return p.error; });
  problems->insert(problems->end(), found.begin(), found.end());
  // With an error the block keeps the zeros it was reset to, though the assets that passed are
  // filled in all the same. Callers must go by the result, not by what `release` holds.
  if (ok) release->block = BuildBlock(doc);
  return ok;
}

// Nothing is copied. An asset that is empty leaves its field of `content` as constructed, which
// stands for the program's own.
app::ShowContent ShowContentOf(const Release& release) {
  app::ShowContent content;
  content.textBlock = release.block.data();
  const ReleaseAssets& assets = release.assets;
  // Generic so that it takes the byte vectors and the ring's string alike; the cast is needed for
  // the string's chars.
  const auto view = [](const auto& bytes) {
    return core::ByteView{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  };
  for (int slot = 0; slot < app::kReleasePictureCount; ++slot) {
    const std::vector<uint8_t>& picture = assets.pictures[slot];
    // The show orders its pictures by `pictureIndex`, not by the release's slot number, so the
    // index has to go through the table.
    if (!picture.empty()) content.pictures[app::kReleasePictureSlots[slot].pictureIndex] = view(picture);
  }
  if (!assets.song.empty()) content.song = view(assets.song);
  if (!assets.ring.empty()) content.ringText = view(assets.ring);
  if (!assets.start.empty()) content.start = view(assets.start);
  return content;
}

}  // namespace tools
