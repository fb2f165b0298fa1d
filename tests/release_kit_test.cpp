// release_kit_test.cpp -- a whole release as the kit checks it: the example release passes, and
// every picture, song, ring and encoding problem a maker can bring is named at its FILE:LINE.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/release_pack.h"
#include "gfx/gif/gif_decoder.h"
#include "gfx/image_texture.h"
#include "gfx/show_pictures.h"
#include "testing/scratch_path.h"
#include "tools/common/file_io.h"
#include "tools/common/gif_writer.h"
#include "tools/common/png_writer.h"
#include "tools/makesong/song_source.h"
#include "tools/releasekit/kit_files.h"
#include "tools/releasekit/release.h"
#include "tools/releasekit/release_program.h"
#include "tools/releasekit/song_check.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Ends in a slash, so the helpers below make a path by adding a bare file name to it.
const std::string kExample = std::string(INTRO_SOURCE_DIR) + "/examples/skybound/";

// A failed read is recorded with EXPECT, not ASSERT, because ASSERT returns void and cannot stand
// in a function with a result. The caller goes on with whatever bytes there are, so later checks
// may fail as well.
Bytes ReadBytes(const std::string& path) {
  Bytes bytes;
  std::string error;
  EXPECT_TRUE(tools::ReadBoundedFile(path, tools::FileKind::kProgram, &bytes, &error)) << error;
  return bytes;
}

// A PNG of A8R8G8B8 pixels, through the project's own writer.
Bytes Png(int width, int height, const std::vector<uint32_t>& pixels) {
  // The picture goes through a scratch file because the writer takes a path. The file is read back
  // and removed before the return, so the next call can write to the same name.
  const fs::path path = testsupport::ScratchPath("release_kit_test").string() + ".png";
  EXPECT_TRUE(tools::WritePng(path.string(), width, height, pixels.data(), width, true));
  Bytes bytes = ReadBytes(path.string());
  fs::remove(path);
  return bytes;
}

// A 448x88 logo: clear around an opaque block of `colour`, with `change` applied to its pixels.
Bytes Logo(uint32_t colour, void (*change)(std::vector<uint32_t>*) = nullptr) {
  // Zero is a fully clear pixel. The block covers x 40 to 399 and y 20 to 59, so the top-left
  // pixel stays clear, which the release check asks of a logo.
  std::vector<uint32_t> pixels(448 * 88, 0);
  for (int y = 20; y < 60; ++y) {
    for (int x = 40; x < 400; ++x) pixels[y * 448 + x] = colour;
  }
  // Runs after the block is painted, so a case can overwrite any pixel, the clear corner included.
  if (change) change(&pixels);
  return Png(448, 88, pixels);
}

// The example song with `sequence` in place of its own.
Bytes Song(const std::string& sequence) {
  std::string text;
  const Bytes source = ReadBytes(kExample + "song.txt");
  text.assign(source.begin(), source.end());
  // The text is cut at the last line that is exactly "sequence", so patterns and instruments
  // defined above it stay usable by name. The new rows must end in a line break of their own.
  text = text.substr(0, text.rfind("\nsequence\n")) + "\nsequence\n" + sequence;
  tools::CompiledSong song;
  std::string error;
  EXPECT_TRUE(tools::CompileSong(text, "song.txt", &song, &error)) << error;
  return tools::BuildModule(song.contents, &error);
}

// The text as stored; the cases edit a copy of it, so the line numbers in the expected reports are
// those of release.txt itself.
std::string ExampleText() {
  const Bytes bytes = ReadBytes(kExample + "release.txt");
  return std::string(bytes.begin(), bytes.end());
}

// Lines of the example release file, as the cases below name them.
constexpr int kLogoLine = 21, kSignatureLine = 22, kSongLine = 23, kRingLine = 24;

// Keyed by the bare names that release.txt uses. A case adds its own file as "new", or leaves it
// out to test a name that leads nowhere.
tools::ReleaseFiles ExampleFiles() {
  tools::ReleaseFiles files;
  for (const char* name : {"logo.png", "signature.gif", "song.fc14"})
    files[name] = ReadBytes(kExample + name);
  return files;
}

std::string ReplaceLine(const std::string& text, int line, const std::string& with) {
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
  return text.substr(0, start) + with + text.substr(text.find('\n', start));
}

// Gives the whole report, notes and warnings included, so a test that compares it also catches a
// message too many. `ok` is for tests that need the verdict apart from the text.
std::string Check(const std::string& text, const tools::ReleaseFiles& files, bool* ok = nullptr) {
  tools::Release release;
  std::vector<tools::Problem> problems;
  const bool passed = tools::CheckRelease(text, files, &release, &problems);
  if (ok) *ok = passed;
  return tools::FormatProblems("release.txt", problems);
}

// Expected wherever the example song is used unchanged. Its line is written out here and must
// agree with kSongLine.
const char kSongNote[] = "release.txt:23: note: the song 'song.fc14' plays 0:23, then repeats\n";

// Checks a clean pass first, then that a converted picture fed in again comes out the same, which
// a dump and a second patch depend on.
TEST(ReleaseKitTest, TheExampleReleaseIsWholeAndItsAssetsAreReady) {
  tools::Release release;
  std::vector<tools::Problem> problems;
  // ASSERT, since everything below reads the assets that a passing check fills in.
  ASSERT_TRUE(tools::CheckRelease(ExampleText(), ExampleFiles(), &release, &problems));
  EXPECT_EQ(tools::FormatProblems("release.txt", problems), kSongNote);
  // Exactly 31 characters, the most the ring holds: the text is stored already padded with spaces.
  EXPECT_EQ(release.assets.ring, "NIGHTGLASS - SKYBOUND RACER -  ");
  EXPECT_EQ(release.assets.song, ReadBytes(kExample + "song.fc14"));
  // The pictures are in the show's GIF layout; one already in it goes in unchanged.
  ASSERT_GT(release.assets.pictures[app::kReleaseLogo].size(), 800u);
  // The logo was brought as a PNG, so this header shows that it was converted.
  EXPECT_EQ(std::string(release.assets.pictures[app::kReleaseLogo].begin(),
                        release.assets.pictures[app::kReleaseLogo].begin() + 6),
            "GIF87a");
  tools::ReleaseFiles files = ExampleFiles();
  // GIF bytes under a name ending in .png: the kind of picture is told from the content, not from
  // the name.
  files["logo.png"] = release.assets.pictures[app::kReleaseLogo];
  tools::Release again;
  ASSERT_TRUE(tools::CheckRelease(ExampleText(), files, &again, &problems));
  EXPECT_EQ(again.assets.pictures[app::kReleaseLogo], release.assets.pictures[app::kReleaseLogo]);
  // The names come in the order of their lines, which lets a caller load the files before it runs
  // the check.
  EXPECT_EQ(tools::NamedFiles(ExampleText()),
            (std::vector<std::string>{"logo.png", "signature.gif", "song.fc14"}));
}

// One case a way a maker's release goes wrong: the line it changes, the file it brings, and the
// whole report.
struct BadRelease {
  // Shown through SCOPED_TRACE when the case fails; it plays no part in the check.
  const char* what;
  // Picks the line to replace, and also decides whether the song's note is expected before or
  // after the case's own report.
  int line;
  const char* replacement;
  Bytes (*file)();  // under the name "new", when the case brings one
  // Null when the exact text cannot be fixed in advance; the test then compares the start of the
  // line and looks for a known phrase.
  const char* report;
};

// The lambdas capture nothing, so they convert to plain function pointers, and each file is built
// when its case runs rather than while the table is set up. Errors and warnings are mixed here:
// the report text tells them apart.
const BadRelease kBadReleases[] = {
    {"a logo file that is not there", kLogoLine, "logo missing.png", nullptr,
     "release.txt:21: error: cannot read the logo file 'missing.png'\n"},
    {"a logo of the wrong size", kLogoLine, "logo new",
     [] { return Png(440, 88, std::vector<uint32_t>(440 * 88)); },
     "release.txt:21: error: the logo 'new': the picture is 440x88; the logo must be 448x88\n"},
    {"a logo larger than the slot", kLogoLine, "logo new",
     [] { return Png(4480, 880, std::vector<uint32_t>(4480 * 880)); },
     "release.txt:21: error: the logo 'new': the picture is 4480x880; the logo must be 448x88\n"},
    {"a file that is no picture", kLogoLine, "logo new", [] { return Bytes(100, 'x'); },
     "release.txt:21: error: the logo 'new': not a PNG or GIF picture (unknown image type)\n"},
    {"a PNG whose image data chunk claims a gigabyte", kLogoLine, "logo new",
     [] {
       Bytes png = Png(448, 88, std::vector<uint32_t>(448 * 88));
       const size_t idat = std::search(png.begin(), png.end(), "IDAT", "IDAT" + 4) - png.begin() - 4;
       // A PNG chunk is a four-byte big-endian length, then its type, then its data. `idat` is
       // four bytes before the type, so this sets the top byte of the length: 0x40000000 is 1 GiB,
       // far more than the file holds.
       png[idat] = 0x40;  // 1 GiB and more
       return png;
     },
     "release.txt:21: error: the logo 'new': the PNG is damaged (a chunk claims more bytes than the file "
     "holds, or it has no end)\n"},
    {"an opaque top-left pixel with clear pixels elsewhere", kLogoLine, "logo new",
     [] { return Logo(0xFF2080FF, [](std::vector<uint32_t>* p) { (*p)[0] = 0xFF000000; }); },
     "release.txt:21: error: the logo 'new': the top-left pixel is opaque; the show takes its colour as the "
     "transparent key, so leave it clear\n"},
    {"partly transparent pixels", kLogoLine, "logo new",
     [] { return Logo(0xFF2080FF, [](std::vector<uint32_t>* p) { (*p)[30 * 448 + 50] = 0x802080FF; }); },
     "release.txt:21: warning: the logo 'new' has 1 partly transparent pixels: the show has no partial "
     "transparency, so those below half become clear and the rest opaque (it softens the edges itself)\n"},
    {"more colours than 256 can keep", kLogoLine, "logo new",
     [] {
       return Logo(0xFF000000, [](std::vector<uint32_t>* p) {
         // Starts at 1 to leave the corner clear, so the report is about colours and not about an
         // opaque key pixel. The multiplication scatters the index over 24 bits of colour: i = 1
         // gives 0x9E3779B1, shifted to 0x9E3779, so the pixel is 0xFF9E3779.
         for (std::size_t i = 1; i < p->size(); ++i)
           (*p)[i] = 0xFF000000 | static_cast<uint32_t>(i * 2654435761u >> 8);
       });
     },
     nullptr},  // the figures depend on the quantiser: the message's start is checked
    {"a signature of the logo's size", kSignatureLine, "signature logo.png", nullptr,
     "release.txt:22: error: the signature 'logo.png': the picture is 448x88; the signature must be 40x8\n"},
    {"a GIF signature one row short", kSignatureLine, "signature new",
     [] {
       uint8_t palette[768] = {};
       // 40 x 7 is 280 palette indices, one byte each. The temporary buffer lives until the end of
       // the full expression, so its pointer is good for the whole call.
       return tools::EncodeGif87a(40, 7, palette, Bytes(280, 0).data());
     },
     "release.txt:22: error: the signature 'new': the picture is 40x7; the signature must be 40x8\n"},
    {"a song that is no module", kSongLine, "song logo.png", nullptr,
     "release.txt:23: error: the song 'logo.png' is not a module the player can play: not a module: it does "
     "not start with FC14\n"},
    {"a song cut short", kSongLine, "song new",
     [] {
       Bytes song = ReadBytes(kExample + "song.fc14");
       // The first half still starts with FC14, so this gets past the test that refuses logo.png
       // in the case above and fails further into the loader.
       song.resize(song.size() / 2);
       return song;
     },
     nullptr},  // the loader's own reason: the message's start is checked
    {"a song silent for its first seconds", kSongLine, "song new",
     [] {
       // Two empty rows before the one that plays: 3.8 silent seconds out of a length shown as
       // 0:06, about two thirds.
       return Song(
           "  empty | empty | empty | empty | speed 3\n  empty | empty | empty | empty\n"
           "  lead_a1 2 | bass_drive 11 | chords_offbeat 11 1 | drums_a\n");
     },
     "release.txt:23: warning: the song 'new' is silent for its first 3.8 seconds (the show starts with it)\n"
     "release.txt:23: note: the song 'new' plays 0:06, then repeats\n"},
    {"a ring text of 32 characters", kRingLine, "ring \"NIGHTGLASS - SKYBOUND RACER -- X\"", nullptr,
     "release.txt:24: error: the ring text is 32 characters; at most 31 fit (the ring shows it twice round, "
     "padded with spaces)\n"},
    {"ring characters its font lacks", kRingLine, "ring \"GO! \xC3\x89\"", nullptr,
     "release.txt:24: warning: the ring text: the 16-px ring font lacks '!', '\xC3\x89' (2 bytes) and draws "
     "each byte as an empty cell\n"},
};

// Each case changes one line of a release that otherwise passes, and the whole report is compared,
// so a problem that sets off a second message elsewhere fails too.
TEST(ReleaseKitTest, EveryProblemIsNamedAtItsLine) {
  for (const BadRelease& bad : kBadReleases) {
    SCOPED_TRACE(bad.what);
    tools::ReleaseFiles files = ExampleFiles();
    // Built once per case; a case without a file either names something absent or reuses one of
    // the example's files in the wrong place.
    if (bad.file) files["new"] = bad.file();
    const std::string report = Check(ReplaceLine(ExampleText(), bad.line, bad.replacement), files);
    // The song's note stays, in line order.
    std::string expected = bad.report ? bad.report : "";
    if (bad.line < kSongLine) expected += kSongNote;
    if (bad.line > kSongLine) expected = kSongNote + expected;
    if (bad.report) {
      EXPECT_EQ(report, expected);
    } else {
      const std::string start = "release.txt:" + std::to_string(bad.line) + ": ";
      // substr shortens itself when the report is shorter than `start`, so an empty report fails
      // the comparison instead of throwing.
      EXPECT_EQ(report.substr(0, start.size()), start) << report;
      // Two cases have a null report, one at the logo line and one at the song line, so the line
      // is enough to pick the phrase.
      EXPECT_NE(report.find(bad.line == kLogoLine
                                ? "warning: reducing the logo 'new' to 256 colours changes it visibly"
                                : "error: the song 'new' is not a module the player can play: "),
                std::string::npos)
          << report;
    }
  }
}

// The same release saved in other encodings: one error that names it, or none for the forms
// of UTF-8 that editors write.
struct Encoding {
  const char* what;
  // Turns the example's text into the bytes another editor would save; the assets stay as they
  // are.
  std::string (*save)(const std::string& text);
  const char* report;
};

// Right for ASCII text, where the second byte of each unit is zero: 'A' becomes 41 00
// little-endian and 00 41 big-endian. Without the mark, that pattern of zeros is what there is to
// recognise it by.
std::string Utf16(const std::string& text, bool littleEndian, bool mark) {
  std::string out = mark ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
  // The braces make a two-character string from a list. A string built from a C literal would end
  // at the zero byte.
  for (char c : text) out += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
  return out;
}

// The reports of the UTF-16 and Latin-1 cases have no song note: once the text is not UTF-8, that
// one error stands alone. The last two cases are valid UTF-8 and are checked to the end.
const Encoding kEncodings[] = {
    {"UTF-16 with its mark", [](const std::string& t) { return Utf16(t, true, true); },
     "release.txt:1: error: the file is UTF-16 little-endian (it starts with a UTF-16 byte-order mark), as "
     "some editors save \"Unicode\"; save it as UTF-8\n"},
    {"UTF-16 big-endian without a mark", [](const std::string& t) { return Utf16(t, false, false); },
     "release.txt:1: error: the file is UTF-16 big-endian (every other byte is NUL), as some editors save "
     "\"Unicode\"; save it as UTF-8\n"},
    {"Latin-1",
     [](const std::string& t) {
       // The literal is split because a hex escape takes in every hex digit after it: unsplit,
       // \xC9 would swallow the D of "DITS".
       return ReplaceLine(t, 10,
                          "heading \">> CR\xC9"
                          "DITS <<\"");
     },
     "release.txt:10: error: the file is not UTF-8: byte 0xC9 ('\xC3\x89' in Latin-1) is no UTF-8 character; "
     "it "
     "looks like Latin-1 or Windows-1252: save the file as UTF-8\n"},
    {"UTF-8 with a byte-order mark and CRLF line ends",
     [](const std::string& t) {
       std::string out = "\xEF\xBB\xBF";
       for (char c : t) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
       return out;
     },
     kSongNote},
    {"UTF-8 with a character the menu font lacks",
     [](const std::string& t) {
       // Here the accented letter is proper UTF-8 in two bytes, so the encoding passes and the
       // font check is what speaks. The literal is split for the same reason as in the Latin-1
       // case.
       return ReplaceLine(t, 10,
                          "heading \">> CR\xC3\x89"
                          "DITS <<\"");
     },
     "release.txt:10: warning: the heading: the 12-px menu font lacks '\xC3\x89' (2 bytes) and draws each "
     "byte as an empty cell\n"
     "release.txt:23: note: the song 'song.fc14' plays 0:23, then repeats\n"},
};

TEST(ReleaseKitTest, AnotherEncodingIsNamedOnce) {
  for (const Encoding& encoding : kEncodings) {
    SCOPED_TRACE(encoding.what);
    bool ok = false;
    const std::string report = Check(encoding.save(ExampleText()), ExampleFiles(), &ok);
    EXPECT_EQ(report, encoding.report);
    // Ties the verdict to the text: a release fails when there is an error in its report, while
    // warnings and notes let it pass.
    EXPECT_EQ(ok, report.find(": error: ") == std::string::npos);
  }
}

}  // namespace

namespace {

// The example's pictures in the show's GIF layout, the way `dump --assets` writes them.
tools::ReleaseAssets ShowPictures() {
  // Runs the whole check on each call and hands back a copy of the assets, so a case may alter
  // what it gets.
  tools::Release release;
  std::vector<tools::Problem> problems;
  EXPECT_TRUE(tools::CheckRelease(ExampleText(), ExampleFiles(), &release, &problems));
  return release.assets;
}

// Takes its bytes by value, so the caller's own stay as they were.
Bytes Appended(Bytes bytes, std::size_t count) {
  bytes.insert(bytes.end(), count, 0);
  return bytes;
}

// One file that holds an asset and more: the asset alone goes in, with a warning at its line,
// or the release is refused there.
struct Extent {
  const char* what;
  int line;
  const char* replacement;
  Bytes (*file)();     // under the name "new"
  const char* report;  // the problems of the changed line
  // Doubles as the verdict: null means that the check must fail, anything else that it must pass
  // with exactly these bytes.
  Bytes (*carried)();  // what the release then carries; nullptr: refused
};

// The first two files have spare bytes after the asset's end, which can be cut off. The third has
// them inside the GIF's own structure, where they count as part of the picture, so its size
// decides.
const Extent kExtents[] = {
    {"the example song with 1.1 MB of zeros after it", kSongLine, "song new",
     [] { return Appended(ReadBytes(kExample + "song.fc14"), 1100000); },
     "release.txt:23: warning: the 1100000 bytes after the end of the song 'new' (the module's last sample) "
     "are "
     "left out\n"
     "release.txt:23: note: the song 'new' plays 0:23, then repeats\n",
     [] { return ReadBytes(kExample + "song.fc14"); }},
    {"a show-layout signature with bytes after its trailer", kSignatureLine, "signature new",
     [] { return Appended(ShowPictures().pictures[app::kReleaseSignature], 64); },
     "release.txt:22: warning: the 64 bytes after the end of the signature 'new' (its GIF trailer) are left "
     "out\n",
     [] { return ShowPictures().pictures[app::kReleaseSignature]; }},
    {"a show-layout logo whose unread sub-blocks pass 1 MiB", kLogoLine, "logo new",
     [] {
       Bytes logo = ShowPictures().pictures[app::kReleaseLogo];
       // Before the terminator: sub-blocks the decoder never reaches, past its end code.
       Bytes filler;
       // Each round adds a length byte of 255 and 255 bytes of data: 4200 x 256 is 1075200 bytes,
       // just past the limit of 1048576.
       for (int i = 0; i < 4200; ++i) {
         filler.push_back(255);
         filler.insert(filler.end(), 255, 0x55);
       }
       // A GIF ends with the zero-length sub-block that closes the image data and then the trailer
       // byte. Inserting two bytes from the end keeps the filler a valid run of sub-blocks.
       logo.insert(logo.end() - 2, filler.begin(), filler.end());
       return logo;
     },
     nullptr, nullptr},
};

TEST(ReleaseKitTest, AssetsGoInToTheirExtentOrAreRefusedAtTheirLine) {
  for (const Extent& extent : kExtents) {
    SCOPED_TRACE(extent.what);
    tools::ReleaseFiles files = ExampleFiles();
    files["new"] = extent.file();
    tools::Release release;
    std::vector<tools::Problem> problems;
    const bool ok = tools::CheckRelease(ReplaceLine(ExampleText(), extent.line, extent.replacement), files,
                                        &release, &problems);
    const std::string report = tools::FormatProblems("release.txt", problems);
    if (!extent.carried) {
      EXPECT_FALSE(ok);
      const std::string expected = "release.txt:21: error: the logo 'new' is " +
                                   std::to_string(files["new"].size()) +
                                   " bytes; a release pack carries at most 1048576 (1 MiB)\n";
      EXPECT_EQ(report, expected + kSongNote);
      continue;
    }
    ASSERT_TRUE(ok) << report;
    // The song's case already has the note in its report; the signature's line comes before it, so
    // there the note is added after.
    EXPECT_EQ(report,
              extent.line == kSongLine ? std::string(extent.report) : extent.report + std::string(kSongNote));
    const Bytes& carried = extent.line == kSongLine        ? release.assets.song
                           : extent.line == kSignatureLine ? release.assets.pictures[app::kReleaseSignature]
                                                           : release.assets.pictures[app::kReleaseLogo];
    EXPECT_EQ(carried, extent.carried());
  }
}

// The kept play-through is the one CheckSong gives for those very bytes: songs that differ (even
// in a byte past what a hash might look at) never share a report, and one seen again after
// others is still known.
TEST(ReleaseKitTest, AKeptSongReportBelongsToItsBytes) {
  const Bytes example = ReadBytes(kExample + "song.fc14");
  // Two silent rows first, so that its silentTicks differs from the example's.
  Bytes silentStart = Song(
      "  empty | empty | empty | empty | speed 3\n  empty | empty | empty | empty\n"
      "  lead_a1 2 | bass_drive 11 | chords_offbeat 11 1 | drums_a\n");
  Bytes lastByteChanged = silentStart;
  // Flips one bit and leaves the length alone, so this song and the last differ in their final
  // byte and nowhere else.
  lastByteChanged.back() ^= 0x40;
  // The example and the silent start come back after other songs have been asked for, so a store
  // that mixes entries up or confuses the two near twins is caught.
  const Bytes* const order[] = {&example, &silentStart, &lastByteChanged, &example, &silentStart};
  for (const Bytes* song : order) {
    // CheckSong works out the answer afresh each time and is the measure for the kept one.
    const tools::SongReport want = tools::CheckSong(song->data(), song->size());
    const tools::SongReport got = tools::CheckSongKept(song->data(), song->size());
    EXPECT_EQ(got.accepted, want.accepted);
    EXPECT_EQ(got.lengthTicks, want.lengthTicks);
    EXPECT_EQ(got.silentTicks, want.silentTicks);
    EXPECT_EQ(got.clippedSamples, want.clippedSamples);
    EXPECT_EQ(got.playedTicks, want.playedTicks);
  }
  // Makes sure the comparison above can fail: if both songs had the same figures, handing out the
  // wrong report would go unnoticed.
  EXPECT_NE(tools::CheckSongKept(example.data(), example.size()).silentTicks,
            tools::CheckSongKept(silentStart.data(), silentStart.size()).silentTicks);
}

// The program's own picture of a slot as A8R8G8B8 pixels, every one opaque: a maker's picture
// starts from it.
std::vector<uint32_t> OwnPixels(int slot) {
  // A release slot is not an index into the program's pictures; the slot table gives that index.
  const gfx::EmbeddedPicture& own = gfx::kEmbeddedPictures[app::kReleasePictureSlots[slot].pictureIndex];
  gfx::GifDecoder decoder;
  gfx::ImageTexture image;
  std::vector<uint32_t> pixels;
  EXPECT_EQ(image.LoadPixels(decoder, own.data, *own.size, gfx::AlphaOpaque, &pixels),
            gfx::PictureError::None);
  return pixels;
}

// A font or the balls of this release's own: the program's, every colour but the key turned.
std::vector<uint32_t> Recoloured(int slot) {
  std::vector<uint32_t> pixels = OwnPixels(slot);
  // Copied before the loop, as the first pixel is itself visited there.
  const uint32_t key = pixels[0];
  for (uint32_t& p : pixels) {
    // Blue goes to red, red to green, and red with one bit flipped to blue: 0xFF2080FF becomes
    // 0xFFFF2060. Green and blue then always differ by 0x40, so no result is a grey, black
    // included, and none can turn into a black key.
    if (p != key) p = 0xFF000000u | ((p & 0xFF) << 16) | (p >> 8 & 0xFF00) | ((p >> 16 & 0xFF) ^ 0x40);
  }
  return pixels;
}

// Cell `cell` of a font (pitch and height as laid out) painted with the key colour.
void ClearCell(std::vector<uint32_t>* pixels, int width, int height, int pitch, int cell) {
  for (int y = 0; y < height; ++y) {
    // The key is read from the top-left pixel, so that must still hold the background. With a
    // pitch of 9, cell 1 covers x 9 to 17.
    for (int x = cell * pitch; x < (cell + 1) * pitch; ++x) (*pixels)[y * width + x] = (*pixels)[0];
  }
}

constexpr int kFont8Line = 25, kFont12Line = 26, kFont16Line = 27, kBallsLine = 28;
// In the order of the slots from kReleaseFont8 on, so that file k belongs to slot kReleaseFont8 +
// k.
const char* const kFontFiles[] = {"font8.png", "font12.png", "font16.png", "balls.png"};

std::string FontsText() {
  // Relies on the example ending in a line break; otherwise the font8 line would run on from the
  // last one.
  return ExampleText() + "font8 font8.png\nfont12 font12.png\nfont16 font16.png\nballs balls.png\n";
}

tools::ReleaseFiles FontsFiles() {
  tools::ReleaseFiles files = ExampleFiles();
  for (int k = 0; k < 4; ++k) {
    const app::ReleasePictureSlot& slot = app::kReleasePictureSlots[app::kReleaseFont8 + k];
    files[kFontFiles[k]] = Png(slot.width, slot.height, Recoloured(app::kReleaseFont8 + k));
  }
  return files;
}

// The stored file as it is, where OwnPixels gives the decoded pixels.
Bytes Own(int slot) {
  const gfx::EmbeddedPicture& own = gfx::kEmbeddedPictures[app::kReleasePictureSlots[slot].pictureIndex];
  return Bytes(own.data, own.data + *own.size);
}

// Follows the pictures all the way round: checked, patched into a program, read by the show,
// dumped and patched again.
TEST(ReleaseFontsTest, TheFontsAndBallsGoIntoTheProgramAndADumpPatchesTheSameBytes) {
  tools::Release release;
  std::vector<tools::Problem> problems;
  ASSERT_TRUE(tools::CheckRelease(FontsText(), FontsFiles(), &release, &problems));
  EXPECT_EQ(tools::FormatProblems("release.txt", problems), kSongNote);
  tools::ProgramFile program;
  std::string error;
  ASSERT_TRUE(tools::OpenProgram(ReadBytes(INTROTOOL_PATH), &program, &error)) << error;
  for (int slot = app::kReleaseFont8; slot <= app::kReleaseBalls; ++slot) {
    SCOPED_TRACE(tools::kPictureKeys[slot]);
    ASSERT_FALSE(release.assets.pictures[slot].empty());
    // The recoloured picture must differ from the program's own, or the later steps could not tell
    // a replaced picture from an untouched one.
    EXPECT_NE(release.assets.pictures[slot], Own(slot));
    // The kit finds the program's own, so that a dump of an unpatched program names them.
    const core::ByteView own = program.ownPictures[slot];
    EXPECT_EQ(Bytes(own.data, own.data + own.size), Own(slot));
  }
  Bytes patched;
  ASSERT_TRUE(tools::PatchAndReadBack(program, release, &patched, &error)) << error;
  tools::ProgramFile opened;
  ASSERT_TRUE(tools::OpenProgram(patched, &opened, &error)) << error;
  ASSERT_TRUE(opened.packDamage.empty()) << opened.packDamage;
  // The show takes them from the pack into the slots it draws the fonts and stars from.
  app::ShowContent content;
  ASSERT_EQ(app::UseReleasePack(opened.pack.data(), opened.pack.size(), &content, &error),
            app::ReleaseState::kUsed);
  for (int slot = app::kReleaseFont8; slot <= app::kReleaseBalls; ++slot) {
    // The show's pictures are indexed by pictureIndex, the release's by slot, so the two sides
    // need different indices.
    const core::ByteView used = content.pictures[app::kReleasePictureSlots[slot].pictureIndex];
    EXPECT_EQ(Bytes(used.data, used.data + used.size), release.assets.pictures[slot]) << slot;
  }
  // dump --assets, then patch: the same bytes.
  const tools::ReleaseAssets dumped = tools::ProgramAssets(opened);
  std::string names[tools::kAssetFileCount];
  tools::ReleaseFiles files;
  for (int k = 0; k < tools::kAssetFileCount; ++k) {
    // The same name is the key of the file and the text of the dumped line, which is how the check
    // finds it again.
    names[k] = tools::kAssetFileNames[k];
    files[names[k]] = tools::AssetFile(dumped, k);
  }
  std::vector<std::string> notes;
  const std::string text =
      tools::DumpText(tools::BlockOf(opened.body), &notes) + tools::DumpAssetLines(dumped, names);
  EXPECT_NE(text.find("\nfont12 \"font12.gif\"\n"), std::string::npos) << text;
  tools::Release again;
  // Emptied so that the failure text below cannot carry problems from the first check.
  problems.clear();
  ASSERT_TRUE(tools::CheckRelease(text, files, &again, &problems)) << tools::FormatProblems("dump", problems);
  Bytes repatched;
  // Patches the untouched program again, not the patched one, so equal bytes mean that the dump
  // lost nothing.
  ASSERT_TRUE(tools::PatchAndReadBack(program, again, &repatched, &error)) << error;
  EXPECT_EQ(repatched, patched);
}

// What goes wrong drawing a font or the balls, each named at the line of the picture (or of the
// text that uses an empty cell).
struct FontFault {
  const char* what;
  int slot;
  // Null stands for the program's own pictures in all four places, which must give no warning.
  void (*change)(std::vector<uint32_t>* pixels, int width, int height);
  const char* report;  // beside the song's note
};

// These are all warnings, so the release still passes. Positions are worked out from the cell: 9 *
// 5 + 8 is x 53, the ninth column of cell 5. The first stray pixel is the topmost, not the first
// painted: of (450, 3) and (3, 2) the report names the second.
const FontFault kFontFaults[] = {
    {"the program's own pictures", app::kReleaseFont8, nullptr, ""},
    {"a pixel in the 12-px font's ninth column", app::kReleaseFont12,
     [](std::vector<uint32_t>* p, int width, int) { (*p)[5 * width + 9 * 5 + 8] = 0xFFFFFFFF; },
     "release.txt:26: warning: the 12-px font 'font12.png' has 1 pixel that will not appear, the first at x "
     "53, "
     "y 5 in 'E' (cell 5): the show draws the first 8 of each cell's 9 columns in cells 1 to 51 (cell 0 is "
     "the "
     "space)\n"},
    {"pixels past the 8-px font's cells and in its space", app::kReleaseFont8,
     [](std::vector<uint32_t>* p, int width, int) {
       (*p)[3 * width + 450] = 0xFFFFFFFF;
       (*p)[2 * width + 3] = 0xFFFFFFFF;
     },
     "release.txt:25: warning: the 8-px font 'font8.png' has 2 pixels that will not appear, the first at x "
     "3, y 2 "
     "in ' ' (cell 0): the show draws cells 1 to 49 (cell 0 is the space)\n"},
    {"a key colour that is not the background", app::kReleaseFont16,
     [](std::vector<uint32_t>* p, int, int) { (*p)[0] = 0xFF102030; },
     "release.txt:27: warning: the 16-px font 'font16.png': the top-left pixel is #102030 but cell 0 (the "
     "space) "
     "is mostly #000000; the show keys away only the top-left pixel's colour, so a #000000 background shows "
     "round every glyph\n"},
    {"an empty cell the title uses", app::kReleaseFont12,
     [](std::vector<uint32_t>* p, int width, int height) { ClearCell(p, width, height, 9, 1); },
     "release.txt:6: warning: 'A' (cell 1) is used on this line, but its cell in the 12-px font 'font12.png' "
     "(line 26) is empty: it shows as a gap\n"},
    {"a glyph of lone pixels", app::kReleaseFont8,
     [](std::vector<uint32_t>* p, int width, int height) {
       // The glyph is wiped, then gets two dots at x 75, three rows apart. Neither has a lit
       // neighbour, so the softening spreads each one too thin to see.
       ClearCell(p, width, height, 8, 9);
       (*p)[2 * width + 9 * 8 + 3] = 0xFFFFFFFF;
       (*p)[5 * width + 9 * 8 + 3] = 0xFFFFFFFF;
     },
     "release.txt:25: warning: the 8-px font 'font8.png': 'I' (cell 9) would show at under 48/255 once the "
     "show softens "
     "the edges (each pixel takes the mean of its neighbours): draw strokes two pixels wide\n"},
    {"a ball of lone pixels", app::kReleaseBalls,
     [](std::vector<uint32_t>* p, int width, int height) {
       // Cell 1 starts at x 64 and is the report's "ball 2", as balls count from 1 there. The dots
       // are 3 apart both ways, 19 by 19 of them, so none touches another and even a full cell
       // counts as too faint.
       ClearCell(p, width, height, 64, 1);
       for (int y = 4; y < 60; y += 3) {
         for (int x = 64 + 4; x < 124; x += 3) (*p)[y * width + x] = 0xFFE0E0E0;
       }
     },
     "release.txt:28: warning: the balls 'balls.png': ball 2 would show at under 48/255 once the show "
     "softens the edges "
     "(each pixel takes the mean of its neighbours): draw strokes two pixels wide\n"},
};

TEST(ReleaseFontsTest, EachFaultOfAFontOrTheBallsIsNamedAtItsLine) {
  for (const FontFault& fault : kFontFaults) {
    SCOPED_TRACE(fault.what);
    // Starts from four good pictures, so that the one replaced below is the single cause of a
    // warning.
    tools::ReleaseFiles files = FontsFiles();
    const app::ReleasePictureSlot& slot = app::kReleasePictureSlots[fault.slot];
    const int k = fault.slot - app::kReleaseFont8;
    if (fault.change) {
      std::vector<uint32_t> pixels = Recoloured(fault.slot);
      fault.change(&pixels, slot.width, slot.height);
      files[kFontFiles[k]] = Png(slot.width, slot.height, pixels);
    } else {
      for (int i = 0; i < 4; ++i) files[kFontFiles[i]] = Own(app::kReleaseFont8 + i);
    }
    bool ok = false;
    // The song's note at its place among the lines.
    const std::string report = fault.report;
    const bool early = !report.empty() && std::stoi(report.substr(report.find(':') + 1)) < 23;
    EXPECT_EQ(Check(FontsText(), files, &ok), early ? report + kSongNote : kSongNote + report);
    EXPECT_TRUE(ok);
  }
}

TEST(ReleaseFontsTest, AFontOfAnotherSizeIsRefusedAtItsLine) {
  tools::ReleaseFiles files = FontsFiles();
  files["font8.png"] = Png(512, 9, std::vector<uint32_t>(512 * 9, 0));
  // Starts as true, so the last check shows that CheckRelease really refused.
  bool ok = true;
  EXPECT_EQ(Check(FontsText(), files, &ok),
            kSongNote + std::string("release.txt:25: error: the 8-px font 'font8.png': the picture is 512x9; "
                                    "the font8 must be 512x8\n"));
  EXPECT_FALSE(ok);
}

}  // namespace
