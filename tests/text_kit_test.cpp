// text_kit_test.cpp -- the maker's kit: the default block survives dump and patch byte for
// byte, every known way to spoil a release is refused or warned about at its line, the block
// is found, replaced and written out safely in programs and the web page, and a program signed
// after its patch keeps its release.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/pe_signature.h"
#include "menu/text_block.h"
#include "testing/scratch_path.h"
#include "testing/synthetic_pe.h"
#include "tools/common/file_io.h"
#include "tools/common/gif_writer.h"
#include "tools/common/web_page.h"
#include "tools/introtool/commands.h"
#include "tools/releasekit/block_file.h"
#include "tools/releasekit/kit_files.h"
#include "tools/releasekit/release_program.h"
#include "tools/releasekit/text_format.h"

namespace {

namespace fs = std::filesystem;
using tools::Block;

Block DefaultBlock() {
  Block block;
  // The block is copied so that tests can spoil their own without touching the one stored in the
  // program.
  std::copy_n(menu::ProgramTextBlock(), menu::kTextBlockSize, block.begin());
  return block;
}

std::string DefaultText() {
  std::vector<std::string> notes;
  return tools::DumpText(DefaultBlock(), &notes);
}

// A stand-in program: some code bytes, the block, some more bytes.
std::vector<uint8_t> FakeProgram(const Block& block) {
  // The odd length puts the block at offset 3001, so a search that assumed alignment would miss
  // it. Neither filler byte is an 'X', so the filler cannot be taken for part of a separator.
  std::vector<uint8_t> bytes(3001, 0x90);
  bytes.insert(bytes.end(), block.begin(), block.end());
  bytes.insert(bytes.end(), 777, 0xC3);
  return bytes;
}

// A valid file for the release of the docs, which the pitfall cases below each spoil once.
const char kRelease[] =
    "# SKYBOUND RACER +12\n"                              // 1
    "colour #40C0FF\n"                                    // 2
    "title \">> SKYBOUND RACER +12 <<\"\n"                // 3
    "option \"UNLIMITED FUEL\"\n"                         // 4
    "option \"NO CRASH DAMAGE\"\n"                        // 5
    "hidden \"SPARE\"\n"                                  // 6
    "heading \">> CREDITS <<\"\n"                         // 7
    "credit \"CRACK ..... NOBODY\"\n"                     // 8
    "credit \"TRAINER ... NOBODY\"\n"                     // 9
    "credit \"\"\n"                                       // 10
    "credit \"\"\n"                                       // 11
    "credit \"\"\n"                                       // 12
    "prompt \"PRESS SPACE\"\n"                            // 13
    "scroller \"SKYBOUND RACER +12 ... HAVE FUN   \"\n";  // 14

std::string ReplaceLine(const std::string& text, int line, const std::string& with) {
  std::size_t start = 0;
  // Lines count from 1, and the text must have at least that many, each ended by a newline. A
  // missing newline makes find return npos, and adding 1 wraps that to 0, the start of the text.
  for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
  const std::size_t end = text.find('\n', start);
  // The newline of the old line is kept, so the replacement must not bring its own at the end. It
  // may hold several lines, which moves all later line numbers down.
  return text.substr(0, start) + with + text.substr(end);
}

std::string Report(const std::string& text) {
  tools::TextDocument doc;
  std::vector<tools::Problem> problems;
  // The result is ignored on purpose: callers compare the whole report, which holds warnings as
  // well as errors and is compared by exact text.
  tools::ParseAndCheck(text, &doc, &problems);
  return tools::FormatProblems("release.txt", problems);
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::ScratchPath(
        "text_kit_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static void Write(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  static std::vector<uint8_t> Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(tools::ReadBoundedFile(path, tools::FileKind::kProgram, &bytes, &error)) << error;
    return bytes;
  }
  fs::path dir_;
};

TEST(TextFormatTest, DefaultBlockDumpsCleanAndBuildsBackByteForByte) {
  const std::string text = DefaultText();
  tools::TextDocument doc;
  std::vector<tools::Problem> problems;
  // The round trip runs from block to text to document and back to a block. Stopping here on
  // failure avoids a useless comparison of a block built from a half-filled document.
  ASSERT_TRUE(tools::ParseAndCheck(text, &doc, &problems)) << tools::FormatProblems("default", problems);
  EXPECT_TRUE(problems.empty()) << tools::FormatProblems("default", problems);
  EXPECT_EQ(doc.options.size(), 5u);
  // Every one of the 32 names is dumped: the 5 that the count shows as options, the other 27 as
  // hidden.
  EXPECT_EQ(doc.hidden.size(), 27u);
  EXPECT_EQ(doc.rgb, 0xF0E030u);
  EXPECT_EQ(tools::BuildBlock(doc), DefaultBlock());
  EXPECT_NE(text.find("colour #F0E030\n"), std::string::npos);
  // The dumped scroller keeps its trailing spaces but not the 'r' that ends it in the block.
  // BuildBlock puts the marker back, which the byte comparison above depends on.
  EXPECT_NE(text.find("scroller \"HELLO WORLD FROM KESTRAN... IF U WANNA TO CONTACT US CHECK NET...    \"\n"),
            std::string::npos);
}

TEST(TextFormatTest, ReleaseBuildsTheCanonicalLayout) {
  tools::TextDocument doc;
  std::vector<tools::Problem> problems;
  ASSERT_TRUE(tools::ParseAndCheck(kRelease, &doc, &problems)) << tools::FormatProblems("r", problems);
  EXPECT_TRUE(problems.empty()) << tools::FormatProblems("r", problems);
  const Block block = tools::BuildBlock(doc);
  // The colour #40C0FF is stored as FF C0 40 00, blue first. The count is 2 although three names
  // are given, because hidden names are stored but not counted.
  EXPECT_EQ(std::string(block.begin(), block.begin() + 8),
            std::string("\xFF\xC0\x40\x00\x02\x00\x00\x00", 8));
  EXPECT_TRUE(tools::HasSeparators(block.data()));
  const std::string title(reinterpret_cast<const char*>(block.data()) + menu::kTitleOffset, menu::kTitleSize);
  // The title takes 24 of its 72 bytes, and the other 48 must be NUL, unlike names, which are
  // padded with spaces.
  EXPECT_EQ(title, ">> SKYBOUND RACER +12 <<" + std::string(48, '\0'));
  const auto slot = [&block](int k) {
    return std::string(reinterpret_cast<const char*>(block.data()) + menu::kOptionNamesOffset + 32 * k, 32);
  };
  EXPECT_EQ(slot(1), "NO CRASH DAMAGE" + std::string(17, ' '));
  EXPECT_EQ(slot(2), "SPARE" + std::string(27, ' '));
  // Slots without a name are filled with spaces as well. NULs there would count as text when names
  // are trimmed and make an unused slot 32 characters long.
  EXPECT_EQ(slot(31), std::string(32, ' '));
  const std::string scroller(reinterpret_cast<const char*>(block.data()) + menu::kScrollerTextOffset,
                             menu::kScrollerTextSize);
  // The text is 34 characters with its three trailing spaces, and the marker makes 35, leaving 477
  // spaces of filling.
  EXPECT_EQ(scroller, "SKYBOUND RACER +12 ... HAVE FUN   r" + std::string(512 - 35, ' '));
  // Quotes, escapes and an unquoted value.
  tools::TextDocument other;
  problems.clear();
  // An unquoted value loses its outer spaces and keeps a backslash as it is. Only the quoted one
  // decodes escapes, here two quotes and \x2B, which is '+'.
  const std::string escaped = ReplaceLine(ReplaceLine(kRelease, 3, "title   >> A \\ B <<   "), 14,
                                          "scroller \"SAY \\\"HI\\\" \\x2B\"");
  ASSERT_TRUE(tools::ParseAndCheck(escaped, &other, &problems)) << tools::FormatProblems("r", problems);
  EXPECT_EQ(other.title.text, ">> A \\ B <<");
  EXPECT_EQ(other.scroller.text, "SAY \"HI\" +");
}

// One case per way a release went wrong by hand: the exact message at the exact line.
struct Pitfall {
  const char* what;
  int line;
  // Null stands for the one case whose line is built at run time, a scroller of 512 letters.
  const char* replacement;
  // The complete expected report, so an additional, missing or reordered problem fails the case
  // too.
  const char* report;
};

const Pitfall kPitfalls[] = {
    {"name over 32 bytes", 4, "option \"UNLIMITED FUEL AND UNLIMITED AMMO\"",
     "release.txt:4: error: option 1 is 33 characters; at most 32 fit (a longer name runs into the next "
     "one)\n"},
    {"lower-case menu text", 3, "title \">> s r +12 <<\"",
     "release.txt:3: warning: the title: the 12-px menu font lacks 's', 'r' and draws each byte as an empty "
     "cell (menu text is typed in capitals and drawn in the font's lower-case forms)\n"},
    {"lower-case r in the scroller", 14, "scroller \"SKYBOUND racer\"",
     "release.txt:14: error: lower-case 'r' at character 10 of the scroller ends the text there; type "
     "capitals\n"
     "release.txt:14: warning: the scroller: the 8-px scroller font lacks 'a', 'c', 'e' and draws each byte "
     "as an empty cell (the scroller is typed in capitals)\n"},
    {"title without room for its NUL", 3,
     "title \">> SKYBOUND RACER +12 << ............................................... <<\"",
     "release.txt:3: error: the title is 75 characters; at most 71 fit (a NUL must end it within its 72 "
     "bytes)\n"},
    {"credit line without room for its NUL", 8, "credit \"CRACK ................................ NOBODY\"",
     "release.txt:8: error: credit 1 is 45 characters; at most 43 fit (a NUL must end it within its 44 "
     "bytes)\n"},
    {"name padded with NULs", 5, "option \"NO CRASH DAMAGE\\x00\\x00\\x00\"",
     "release.txt:5: error: NUL (\\x00) at character 16 of option 2; names are padded with spaces, and a NUL "
     "widens the dotted leaders of every option\n"},
    {"long hidden name", 6, "hidden \"A VERY LONG SPARE OPTION NAME\"",
     "release.txt:6: warning: hidden name 3 is 29 characters, longer than every shown option (15): hidden "
     "names "
     "still count, so it widens the dotted leaders of every option\n"},
    {"colour written the wrong way", 2, "colour 40C0FF",
     "release.txt:2: error: bad colour \"40C0FF\": write red, green and blue as #RRGGBB\n"},
    {"characters only the other font has", 14, "scroller \"GO! @ ?\"",
     "release.txt:14: warning: '@' in the scroller draws as a heart in the 8-px scroller font\n"
     "release.txt:14: warning: the scroller: the 8-px scroller font lacks '!', '?' and draws each byte as an "
     "empty cell\n"},
    {"scroller character missing from the menu font", 8, "credit \"CRACK & TRAINER * NOBODY\"",
     "release.txt:8: warning: credit 1: the 12-px menu font lacks '&', '*' and draws each byte as an empty "
     "cell\n"},
    {"scroller over 511 characters", 14, nullptr,
     "release.txt:14: error: the scroller is 512 characters; at most 511 fit (its end marker takes the last "
     "byte)\n"},
    {"unknown key", 3, "titel \"X\"",
     "release.txt:3: error: unknown key 'titel' (colour, title, option, hidden, heading, credit, prompt, "
     "scroller, logo, signature, font8, font12, font16, balls, song, ring, start)\n"
     "release.txt:14: error: no title line\n"},
    {"unclosed quote", 7, "heading \">> CREDITS <<",
     "release.txt:7: error: heading: no closing quote\nrelease.txt:14: error: no heading line\n"},
    {"option after the hidden names", 6, "hidden \"SPARE\"\noption \"LATE\"",
     "release.txt:7: error: option after the hidden names: the shown options come first\n"},
};

TEST(TextFormatTest, EveryPitfallIsReportedAtItsLine) {
  for (const Pitfall& p : kPitfalls) {
    SCOPED_TRACE(p.what);
    const std::string line = p.replacement ? p.replacement : "scroller \"" + std::string(512, 'A') + "\"";
    // Each case starts again from the valid text, so the spoilt lines never add up.
    EXPECT_EQ(Report(ReplaceLine(kRelease, p.line, line)), p.report);
  }
}

TEST(TextFormatTest, CountsBeyondTheLayoutAreErrors) {
  std::string options, hidden;
  for (int k = 0; k < 32; ++k) options += "option \"O" + std::to_string(k) + "\"\n";
  // The 32nd option would make a count of 32, which the show reads as none.
  EXPECT_EQ(
      Report(ReplaceLine(ReplaceLine(ReplaceLine(kRelease, 6, "#"), 5, "#"), 4,
                         options.substr(0, options.size() - 1))),
      "release.txt:35: error: option 32: the menu shows at most 31 options (a count of 32 shows none)\n");
  for (int k = 0; k < 31; ++k) hidden += "hidden \"H\"\n";
  EXPECT_EQ(Report(ReplaceLine(kRelease, 6, hidden.substr(0, hidden.size() - 1))),
            "release.txt:36: error: name 33: the block holds 32 names\n");
  EXPECT_EQ(
      Report(ReplaceLine(kRelease, 12, "credit \"\"\ncredit \"\"")),
      "release.txt:13: error: a sixth credit line: the credits page has five between heading and prompt\n");
}

TEST(TextFormatTest, DumpSaysWhatTheShowMakesOfOddBytes) {
  Block block = DefaultBlock();
  // The low byte is cleared and the high one set, giving 5 * 16777216 = 83886080 when read
  // little-endian. This is outside the range the menu shows, so it counts as no options.
  block[4] = 0;
  block[7] = 5;  // a count written big-endian
  // This overwrites all 72 bytes, including the NUL that ended the title.
  std::fill_n(block.begin() + menu::kTitleOffset, menu::kTitleSize, 'A');
  std::vector<std::string> notes;
  const std::string text = tools::DumpText(block, &notes);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "the stored option count 83886080 (0x05000000, little-endian) shows 0 options");
  EXPECT_EQ(notes[1], "the title has no NUL: the show draws it on through the separator");
  // Dumped faithfully, so check points at the fault.
  tools::TextDocument doc;
  std::vector<tools::Problem> problems;
  EXPECT_FALSE(tools::ParseAndCheck(text, &doc, &problems));
  EXPECT_EQ(doc.options.size(), 0u);
  // With a count that shows nothing, all 32 names move to the hidden list and none is lost.
  EXPECT_EQ(doc.hidden.size(), 32u);
}

TEST(BlockFinderTest, FindsExactlyTheBlocksWithAllFiveSeparators) {
  const Block block = DefaultBlock();
  std::vector<uint8_t> bytes = FakeProgram(block);
  EXPECT_EQ(tools::FindBlocks(bytes.data(), bytes.size()), std::vector<std::size_t>{3001});
  std::vector<uint8_t> twice = bytes;
  twice.insert(twice.end(), block.begin(), block.end());
  EXPECT_EQ(tools::FindBlocks(twice.data(), twice.size()).size(), 2u);
  tools::BlockFile file;
  std::string error;
  EXPECT_FALSE(tools::LocateBlock(twice, &file, &error));
  EXPECT_EQ(error, "2 text blocks in the file; expected exactly one");
  bytes[3001 + 0x9B0 + 127] = 'Y';  // the last separator one byte short
  EXPECT_TRUE(tools::FindBlocks(bytes.data(), bytes.size()).empty());
  EXPECT_FALSE(tools::LocateBlock(bytes, &file, &error));
  EXPECT_EQ(error, "no text block in the file: not one of our programs, or one damaged");
  // A long run of separator bytes is not a block, and costs no more than any other bytes.
  const std::vector<uint8_t> xs(1 << 20, 'X');
  EXPECT_TRUE(tools::FindBlocks(xs.data(), xs.size()).size() == xs.size() - menu::kTextBlockSize + 1);
  ASSERT_TRUE(tools::LocateBlock(std::vector<uint8_t>(block.begin(), block.end()), &file, &error));
  EXPECT_EQ(file.kind, tools::BlockFile::kRawBlock);
}

TEST(BlockFinderTest, WebPageModuleIsDecodedPatchedAndReencoded) {
  // Head and tail repeat the page around the module, so that the patched page can be checked for
  // changes outside the script element.
  const std::string head = "<!DOCTYPE html>\n<script id=\"intro-wasm\" type=\"application/octet-stream\">";
  const std::string tail = "</script>\n<script>run()</script>\n";
  const char kEmptyPage[] =
      "<!DOCTYPE html>\n<script id=\"intro-wasm\" type=\"application/octet-stream\"></script>\n"
      "<script>run()</script>\n";
  std::vector<uint8_t> module = {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00};
  const std::vector<uint8_t> body = FakeProgram(DefaultBlock());
  module.insert(module.end(), body.begin(), body.end());
  std::vector<uint8_t> encoded;
  std::string ignored;
  // Builds the page with the tools' own encoder. The size less 1 leaves out the literal's closing
  // NUL, which would otherwise end up in the page.
  ASSERT_TRUE(tools::ReplacePageModule(std::vector<uint8_t>(kEmptyPage, kEmptyPage + sizeof kEmptyPage - 1),
                                       module, &encoded, &ignored));
  const std::string page(encoded.begin(), encoded.end());
  tools::BlockFile file;
  std::string error;
  ASSERT_TRUE(tools::LocateBlock(std::vector<uint8_t>(page.begin(), page.end()), &file, &error)) << error;
  EXPECT_EQ(file.kind, tools::BlockFile::kWebPage);
  EXPECT_EQ(tools::BlockOf(file), DefaultBlock());
  // Putting the same block back must reproduce the page exactly, so decoding and encoding again
  // may not change even the form of the encoded text.
  const std::vector<uint8_t> same = tools::WithBlock(file, DefaultBlock());
  EXPECT_EQ(std::string(same.begin(), same.end()), page);

  tools::TextDocument doc;
  std::vector<tools::Problem> problems;
  ASSERT_TRUE(tools::ParseAndCheck(kRelease, &doc, &problems));
  const std::vector<uint8_t> patched = tools::WithBlock(file, tools::BuildBlock(doc));
  const std::string text(patched.begin(), patched.end());
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  tools::BlockFile again;
  ASSERT_TRUE(tools::LocateBlock(patched, &again, &error)) << error;
  EXPECT_EQ(tools::BlockOf(again), tools::BuildBlock(doc));
  // The block is replaced in place inside the decoded module, whose size must therefore stay the
  // same. A shift would move everything that follows the block.
  EXPECT_EQ(again.module.size(), module.size());
}

// A raw deflate stream of stored blocks, one for each part (each at most 65535 bytes), the last
// one final unless more blocks follow: the layout the built page gives its text block, without a
// compressor.
std::vector<uint8_t> StoredDeflate(const std::vector<std::vector<uint8_t>>& parts, bool final = true) {
  std::vector<uint8_t> stream;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto length = static_cast<uint16_t>(parts[i].size());
    stream.push_back(final && i + 1 == parts.size() ? 1 : 0);
    for (uint16_t half : {length, static_cast<uint16_t>(~length)}) {
      stream.push_back(static_cast<uint8_t>(half & 0xFF));
      stream.push_back(static_cast<uint8_t>(half >> 8));
    }
    stream.insert(stream.end(), parts[i].begin(), parts[i].end());
  }
  return stream;
}

// `bytes` deflated raw by zlib at level 9.
std::vector<uint8_t> ZlibDeflate(const std::vector<uint8_t>& bytes) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<uint8_t> out(deflateBound(&z, bytes.size()));
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::vector<uint8_t> PageWithElement(const std::vector<uint8_t>& element) {
  const char kEmptyPage[] =
      "<!DOCTYPE html>\n<script id=\"intro-wasm\" type=\"application/octet-stream\"></script>\n";
  std::vector<uint8_t> page;
  std::string error;
  EXPECT_TRUE(tools::ReplacePageModule(std::vector<uint8_t>(kEmptyPage, kEmptyPage + sizeof kEmptyPage - 1),
                                       element, &page, &error));
  return page;
}

TEST(BlockFinderTest, DeflatedPageModuleIsPatchedInItsStoredBlock) {
  const std::vector<uint8_t> magic = {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00};
  std::vector<uint8_t> before = magic;
  before.insert(before.end(), 3001, 0x90);
  const Block block = DefaultBlock();
  const std::vector<uint8_t> after(777, 0xC3);
  std::vector<uint8_t> module = before;
  module.insert(module.end(), block.begin(), block.end());
  module.insert(module.end(), after.begin(), after.end());
  const std::vector<uint8_t> page =
      PageWithElement(StoredDeflate({before, std::vector<uint8_t>(block.begin(), block.end()), after}));
  tools::BlockFile file;
  std::string error;
  ASSERT_TRUE(tools::LocateBlock(page, &file, &error)) << error;
  EXPECT_EQ(file.kind, tools::BlockFile::kWebPage);
  EXPECT_EQ(file.inflated, module);
  EXPECT_EQ(tools::BlockOf(file), block);
  EXPECT_EQ(tools::WithBlock(file, block), page);
  // The patch rewrites the stored block's bytes: the page's module is the patched module.
  tools::TextDocument doc;
  std::vector<tools::Problem> problems;
  ASSERT_TRUE(tools::ParseAndCheck(kRelease, &doc, &problems));
  const Block patched = tools::BuildBlock(doc);
  tools::BlockFile again;
  ASSERT_TRUE(tools::LocateBlock(tools::WithBlock(file, patched), &again, &error)) << error;
  std::vector<uint8_t> expected = before;
  expected.insert(expected.end(), patched.begin(), patched.end());
  expected.insert(expected.end(), after.begin(), after.end());
  EXPECT_EQ(again.inflated, expected);
  EXPECT_EQ(tools::BlockOf(again), patched);

  // Elements that are no module, deflated or not: each refused in one line.
  std::vector<uint8_t> cut = StoredDeflate({before, std::vector<uint8_t>(block.begin(), block.end()), after});
  cut.resize(cut.size() - 100);
  std::vector<uint8_t> notModule = module;
  notModule[0] = 'A';
  const struct {
    std::vector<uint8_t> element;
    const char* error;
  } cases[] = {
      {cut, "the page's module does not inflate: read past buffer (at most 8 MiB inflated)"},
      {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'},
       "the page's module does not inflate: zlib corrupt (at most 8 MiB inflated)"},
      {ZlibDeflate(std::vector<uint8_t>((8u << 20) + 1, 0)),
       "the page's module does not inflate: output buffer limit (at most 8 MiB inflated)"},
      {ZlibDeflate(notModule), "the page's element does not hold a WebAssembly module"},
  };
  // The built page's layout: the bytes after the block compressed, their stream ending in codes
  // that start in its last 16 bits.
  std::vector<uint8_t> built =
      StoredDeflate({before, std::vector<uint8_t>(block.begin(), block.end())}, false);
  const std::vector<uint8_t> tail = ZlibDeflate(after);
  built.insert(built.end(), tail.begin(), tail.end());
  ASSERT_TRUE(tools::LocateBlock(PageWithElement(built), &file, &error)) << error;
  EXPECT_EQ(file.inflated, module);
  EXPECT_EQ(tools::BlockOf(file), block);
  for (const auto& c : cases) {
    EXPECT_FALSE(tools::LocateBlock(PageWithElement(c.element), &file, &error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

using TextPatchTest = TempDir;

TEST_F(TextPatchTest, PatchWritesANewProgramKeepingItsModeAndTheRestOfItsBytes) {
  const std::vector<uint8_t> program = FakeProgram(DefaultBlock());
  const std::string exe = Path("game-intro");
  ASSERT_TRUE(tools::WriteFile(exe, program));
  ::chmod(exe.c_str(), 0755);
  Write(Path("release.txt"), kRelease);
  // The commands return 0 on success and 1 when they refuse.
  ASSERT_EQ(tools::ReleasePatch({exe, Path("release.txt"), Path("new-intro"), false}), 0);
  const std::vector<uint8_t> patched = Read(Path("new-intro"));
  ASSERT_EQ(patched.size(), program.size());
  tools::TextDocument doc;
  std::vector<tools::Problem> problems;
  tools::ParseAndCheck(kRelease, &doc, &problems);
  const Block block = tools::BuildBlock(doc);
  // The three comparisons cover the whole file: the new block at 3001, then the untouched bytes
  // before and after it.
  EXPECT_TRUE(std::equal(block.begin(), block.end(), patched.begin() + 3001));
  EXPECT_TRUE(std::equal(program.begin(), program.begin() + 3001, patched.begin()));
  EXPECT_TRUE(std::equal(program.begin() + 3001 + menu::kTextBlockSize, program.end(),
                         patched.begin() + 3001 + menu::kTextBlockSize));
  struct stat info;
  ASSERT_EQ(::stat(Path("new-intro").c_str(), &info), 0);
  // The new program takes over the permissions of the old one, without which it could not be run.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  // No partial file may remain beside the finished program after a successful run.
  EXPECT_FALSE(fs::exists(Path("new-intro.partial")));

  // Dump of the patched program, patched back into the original, gives the original again.
  ASSERT_EQ(tools::ReleaseDump({Path("new-intro"), Path("dumped.txt"), ""}), 0);
  ASSERT_EQ(tools::ReleasePatch({exe, Path("dumped.txt"), Path("again"), false}), 0);
  // The dump loses nothing: the text taken from the patched program turns the untouched one into
  // exactly the same bytes.
  EXPECT_EQ(Read(Path("again")), patched);
  ASSERT_EQ(tools::ReleasePatch({Path("again"), Path("release.txt"), "", true}), 0);
  // Applying a release to a program that already carries it changes nothing, so patching can be
  // repeated.
  EXPECT_EQ(Read(Path("again")), patched);
}

TEST_F(TextPatchTest, AnErrorWritesNothing) {
  const std::string exe = Path("game-intro");
  ASSERT_TRUE(tools::WriteFile(exe, FakeProgram(DefaultBlock())));
  for (const Pitfall& p : kPitfalls) {
    // Warnings do not stop a patch, so only cases whose report holds at least one error belong
    // here.
    if (std::string(p.report).find(": error: ") == std::string::npos) continue;
    SCOPED_TRACE(p.what);
    const std::string line = p.replacement ? p.replacement : "scroller \"" + std::string(512, 'A') + "\"";
    Write(Path("bad.txt"), ReplaceLine(kRelease, p.line, line));
    // The refusal must come before the output file is created. All cases share one output path, so
    // a file left by one would show at once in the next check.
    EXPECT_EQ(tools::ReleasePatch({exe, Path("bad.txt"), Path("new-intro"), false}), 1);
    EXPECT_FALSE(fs::exists(Path("new-intro")));
    // Checking the text alone gives the same verdict without a program.
    EXPECT_EQ(tools::ReleaseCheck({Path("bad.txt")}), 1);
  }
  // A program with two blocks is refused too, and so is one with none.
  std::vector<uint8_t> twice = FakeProgram(DefaultBlock());
  const Block block = DefaultBlock();
  twice.insert(twice.end(), block.begin(), block.end());
  ASSERT_TRUE(tools::WriteFile(Path("two"), twice));
  Write(Path("release.txt"), kRelease);
  EXPECT_EQ(tools::ReleasePatch({Path("two"), Path("release.txt"), Path("new-intro"), false}), 1);
  // The release text itself serves as a program without a block.
  EXPECT_EQ(tools::ReleasePatch({Path("release.txt"), Path("release.txt"), Path("new-intro"), false}), 1);
  EXPECT_FALSE(fs::exists(Path("new-intro")));
  // The text passes on its own, so the two refusals above were caused by the programs and not by
  // the release.
  EXPECT_EQ(tools::ReleaseCheck({Path("release.txt")}), 0);
}

// Every value a dump writes reads back as the same bytes, and its line holds nothing but
// printable ASCII.
struct Quoting {
  const char* what;
  std::string value;
  const char* quoted;
};

const Quoting kQuotings[] = {
    {"a newline", "AB\nCD", "\"AB\\x0ACD\""},
    {"a Latin-1 byte", "CAF\xC9", "\"CAF\\xC9\""},
    {"a quote", "SAY \"HI\"", "\"SAY \\\"HI\\\"\""},
    {"a backslash", "A\\B", "\"A\\\\B\""},
    {"control bytes", std::string("\x01\t\r\x1F\x7F", 5), "\"\\x01\\x09\\x0D\\x1F\\x7F\""},
    {"UTF-8 the fonts lack", "\xC3\x89T\xC3\x89", "\"\\xC3\\x89T\\xC3\\x89\""},
    {"a NUL", std::string("A\0B", 3), "\"A\\x00B\""},
    {"spaces kept", "  A  ", "\"  A  \""},
    {"a file name the maker's page quotes too", "sign\xC3\xA9 \"2\".png", "\"sign\\xC3\\xA9 \\\"2\\\".png\""},
};

TEST(TextFormatTest, QuotedValuesReadBackAsTheirBytes) {
  for (const Quoting& q : kQuotings) {
    SCOPED_TRACE(q.what);
    EXPECT_EQ(tools::QuoteValue(q.value), q.quoted);
    tools::TextDocument doc;
    std::vector<tools::Problem> problems;
    tools::ParseText(std::string(kRelease) + "ring " + q.quoted + "\n", &doc, &problems);
    EXPECT_EQ(doc.ring.text, q.value);
    EXPECT_EQ(doc.ring.line, 15);
  }
}

TEST(TextFormatTest, TheDumpTeachesTheReleaseCommand) {
  const std::string text = DefaultText();
  EXPECT_NE(text.find("introtool release check FILE"), std::string::npos);
  EXPECT_NE(text.find("introtool release patch PROGRAM FILE"), std::string::npos);
  EXPECT_EQ(text.find("introtool text"), std::string::npos);
}

const std::string kExample = std::string(INTRO_SOURCE_DIR) + "/examples/skybound/";

// A release that check accepts, dumped from the program patch wrote, checks clean and patches
// back to the same bytes.
TEST_F(TextPatchTest, ARingOfAnyBytesSurvivesDumpCheckAndPatch) {
  const std::string exe = Path("game-intro");
  ASSERT_TRUE(tools::WriteFile(exe, FakeProgram(DefaultBlock())));
  for (const char* ring : {"AB\\x0ACD", "CAF\\xC9", "A\\\"B\\\\C\\x01", "\\xC3\\x89T\\xC3\\x89"}) {
    SCOPED_TRACE(ring);
    Write(Path("release.txt"), std::string(kRelease) + "ring \"" + ring + "\"\n");
    ASSERT_EQ(tools::ReleaseCheck({Path("release.txt")}), 0);
    ASSERT_EQ(tools::ReleasePatch({exe, Path("release.txt"), Path("new-intro"), false}), 0);
    ASSERT_EQ(tools::ReleaseDump({Path("new-intro"), Path("dumped.txt"), ""}), 0);
    EXPECT_EQ(tools::ReleaseCheck({Path("dumped.txt")}), 0);
    ASSERT_EQ(tools::ReleasePatch({exe, Path("dumped.txt"), Path("again"), false}), 0);
    EXPECT_EQ(Read(Path("again")), Read(Path("new-intro")));
  }
}

// The example song with 1.1 MB of zeros after it: the patched program carries the module alone
// and uses it.
TEST_F(TextPatchTest, APatchedProgramUsesTheSongAsChecked) {
  const std::string exe = Path("game-intro");
  ASSERT_TRUE(tools::WriteFile(exe, FakeProgram(DefaultBlock())));
  const std::vector<uint8_t> song = Read(kExample + "song.fc14");
  std::vector<uint8_t> padded = song;
  padded.insert(padded.end(), 1100000, 0);
  ASSERT_TRUE(tools::WriteFile(Path("song.fc14"), padded));
  Write(Path("release.txt"), std::string(kRelease) + "song \"song.fc14\"\n");
  ASSERT_EQ(tools::ReleaseCheck({Path("release.txt")}), 0);
  ASSERT_EQ(tools::ReleasePatch({exe, Path("release.txt"), Path("new-intro"), false}), 0);
  tools::ProgramFile program;
  std::string error;
  ASSERT_TRUE(tools::OpenProgram(Read(Path("new-intro")), &program, &error)) << error;
  EXPECT_EQ(program.packDamage, "");
  const core::ByteView carried = program.entries.entries[data::kPackSong];
  EXPECT_EQ(std::vector<uint8_t>(carried.data, carried.data + carried.size), song);
}

// What the program would refuse is never written: a release whose song is carried with what
// follows it (as check once let through) fails the read-back.
TEST(TextPatchReadBack, AProgramThatRefusesItsPackIsNotWritten) {
  tools::ProgramFile program;
  std::string error;
  ASSERT_TRUE(tools::OpenProgram(FakeProgram(DefaultBlock()), &program, &error)) << error;
  tools::Release release;
  std::vector<tools::Problem> problems;
  std::vector<uint8_t> song;
  ASSERT_TRUE(tools::ReadBoundedFile(kExample + "song.fc14", tools::FileKind::kSong, &song, &error)) << error;
  ASSERT_TRUE(
      tools::CheckRelease(std::string(kRelease) + "song \"s\"\n", {{"s", song}}, &release, &problems));
  std::vector<uint8_t> out;
  ASSERT_TRUE(tools::PatchAndReadBack(program, release, &out, &error)) << error;
  EXPECT_FALSE(out.empty());

  release.assets.song.insert(release.assets.song.end(), 1100000, 0);
  EXPECT_FALSE(tools::PatchAndReadBack(program, release, &out, &error));
  EXPECT_EQ(error,
            "the patched program refuses its own release pack: the release pack's song entry is 1120269 "
            "bytes; at most 1 "
            "MiB is accepted");
  EXPECT_TRUE(out.empty());
}

// A Windows program patched with a release, then signed: the kit finds the pack before the
// signature whatever the padding, and a new patch gives the program as if never signed, its
// security entry zeroed and its checksum written anew.
TEST(SignedProgramTest, ThePackIsFoundBeforeTheSignatureAndAPatchRemovesIt) {
  tools::ProgramFile program;
  std::string error;
  const Block block = DefaultBlock();
  ASSERT_TRUE(tools::OpenProgram(testsupport::PeImage(std::vector<uint8_t>(block.begin(), block.end())),
                                 &program, &error))
      << error;
  EXPECT_FALSE(program.wasSigned);
  tools::Release release;
  release.block = block;
  release.assets.ring = "A SIGNED RELEASE KEEPS ITS RING";
  ASSERT_EQ(release.assets.ring.size(), static_cast<size_t>(tools::kRingLength));
  const std::vector<uint8_t> patched = tools::PatchProgram(program, release);
  for (size_t padding = 0; padding < core::kPeTableAlignment; ++padding) {
    SCOPED_TRACE(std::to_string(padding) + " bytes of padding");
    ASSERT_TRUE(tools::OpenProgram(testsupport::SignedPe(patched, padding), &program, &error)) << error;
    EXPECT_TRUE(program.wasSigned);
    EXPECT_TRUE(program.packDamage.empty()) << program.packDamage;
    const core::ByteView ring = program.entries.entries[data::kPackRing];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ring.data), ring.size), release.assets.ring);
    std::vector<uint8_t> again = tools::PatchProgram(program, release);
    ASSERT_EQ(again.size(), patched.size());
    EXPECT_EQ(core::ReadU32Le(&again[testsupport::kPeEntryAt]), 0u);
    EXPECT_EQ(core::ReadU32Le(&again[testsupport::kPeEntryAt + 4]), 0u);
    EXPECT_EQ(core::ReadU32Le(&again[testsupport::kPeChecksumAt]),
              core::PeChecksum(again.data(), again.size(), testsupport::kPeChecksumAt));
    std::fill_n(again.begin() + testsupport::kPeChecksumAt, 4, 0);
    EXPECT_EQ(again, patched);
  }
  EXPECT_EQ(tools::SignatureRemovedNote("intro.exe"),
            "intro.exe was signed; the patch removes its signature: sign the patched program again");
}

}  // namespace
