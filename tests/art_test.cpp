// art_test.cpp -- the art generator: it reproduces the committed pictures byte for byte, the
// pictures have the sizes, keys and cell layouts the show relies on, and the design parsers
// refuse malformed sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/glyphs.h"
#include "gfx/image_texture.h"
#include "gfx/show_pictures.h"
#include "testing/scratch_path.h"
#include "tools/makeart/glyph_sheet.h"
#include "tools/makeart/import.h"
#include "tools/makeart/picture.h"
#include "tools/makeart/picture_set.h"
#include "tools/makeart/preview.h"
#include "tools/makeart/shapes.h"

namespace {

// The ShowPicturesTest cases share one set of pictures, built once by the suite setup, and each
// asserts built_ first so that a failed build reports its own error. They look at the pictures at
// two stages: the indexed picture as the generator leaves it, and the texels LoadAsShow makes from
// an encoded file. The manifest decides how a committed file is judged: by its recorded checksum
// when imported, otherwise against the generator's bytes. The remaining tests share nothing and
// make their own small inputs, from strings and painted pixels to raw RGBA bytes.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector rather than an error, so a wrong path shows
  // up in the caller's comparison.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class ShowPicturesTest : public ::testing::Test {
 protected:
  // GoogleTest runs this once before the suite's first test. The result is only stored here; each
  // test asserts built_ itself and prints error_ when it is false.
  static void SetUpTestSuite() {
    std::string error;
    built_ = tools::BuildShowPictures(std::string(INTRO_SOURCE_DIR) + "/data/art", &pictures_, &error);
    error_ = error;
  }
  // An unknown name records a failure and still has to return a reference, so the first picture
  // stands in for it. That needs a list that is not empty, which is one reason tests assert built_
  // before calling.
  const tools::GeneratedPicture& Picture(const std::string& name) {
    for (const auto& p : pictures_) {
      if (p.name == name) return p;
    }
    ADD_FAILURE() << "no picture " << name;
    return pictures_.front();
  }
  // Static because GoogleTest makes a new fixture object for each test, while the built pictures
  // must outlive them all.
  static bool built_;
  static std::string error_;
  static std::vector<tools::GeneratedPicture> pictures_;
};

bool ShowPicturesTest::built_ = false;
std::string ShowPicturesTest::error_;
std::vector<tools::GeneratedPicture> ShowPicturesTest::pictures_;

// One picture as the show expects it: mode is the alpha mode LoadAsShow is given, key the colour
// of the top-left pixel.
struct Expected {
  const char* name;
  int width, height, mode;
  uint32_t key;
};

// The order matters: row i is compared with the generator's picture i and with
// kEmbeddedPictures[i], so a new picture must take the same place in all three.
const Expected kExpected[] = {
    {"logo", 448, 88, 3, 0x000000},   {"balls", 256, 64, 3, 0x000000},  {"font8", 512, 8, 2, 0x04045C},
    {"font12", 512, 12, 2, 0xA06C6C}, {"font16", 640, 16, 1, 0x000000}, {"signature", 40, 8, 2, 0x545C78},
};

TEST_F(ShowPicturesTest, GeneratorReproducesTheCommittedAndEmbeddedFiles) {
  ASSERT_TRUE(built_) << error_;
  // Fatal, because the loop below indexes pictures_ from 0 to 5 without looking at its size.
  ASSERT_EQ(pictures_.size(), 6u);
  std::vector<tools::ManifestEntry> manifest;
  ASSERT_TRUE(
      tools::ReadManifest(std::string(INTRO_SOURCE_DIR) + "/data/art/manifest.txt", &manifest, &error_))
      << error_;
  for (size_t i = 0; i < 6; ++i) {
    const Expected& e = kExpected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(pictures_[i].name, e.name);  // the show's load order
    const std::vector<uint8_t> bytes = tools::EncodePicture(pictures_[i]);
    const gfx::EmbeddedPicture& embedded = gfx::kEmbeddedPictures[i];
    const std::vector<uint8_t> committed =
        ReadBytes(std::string(INTRO_SOURCE_DIR) + "/data/assets/" + e.name + ".gif");
    // Checked before the imported and generated cases part, since both go on to judge the
    // committed file. A stale build thus fails with its own message.
    EXPECT_EQ(committed, std::vector<uint8_t>(embedded.data, embedded.data + *embedded.size))
        << "the build embeds stale pictures: re-run the cmake configure step";
    // A picture imported from a maker's PNG is recorded with its checksum instead.
    const tools::ManifestEntry* imported = nullptr;
    for (const tools::ManifestEntry& entry : manifest) {
      if (entry.name == e.name) imported = &entry;
    }
    // The generator's drawing differs from an imported file, so a byte comparison would say
    // nothing here. The checksum ties the file to its import, and loading it shows that it still
    // has the size the show needs.
    if (imported) {
      EXPECT_EQ(tools::Crc32(committed), imported->crc) << "re-run makeart import for " << e.name;
      const tools::ArgbImage texels = tools::LoadAsShow(committed, e.mode);
      EXPECT_EQ(texels.width, e.width);
      EXPECT_EQ(texels.height, e.height);
      continue;
    }
    EXPECT_EQ(bytes, committed) << "run makeart --out data/assets and commit the result";
  }
}

TEST_F(ShowPicturesTest, SizesModesAndKeysMatchTheShow) {
  ASSERT_TRUE(built_) << error_;
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.name);
    const tools::GeneratedPicture& p = Picture(e.name);
    EXPECT_EQ(p.picture.width, e.width);
    EXPECT_EQ(p.picture.height, e.height);
    EXPECT_EQ(p.alphaMode, e.mode);
    EXPECT_EQ(p.picture.Colour(p.picture.indices[0]), e.key);
    // Only key pixels may carry the key colour, or holes would open inside the shapes.
    bool keyInsideShape = false;
    // Entry 0 is the key's own and is exempt. In the logo, a pixel using entry 7 would set the
    // flag if entry 7 were also 0x000000, because the show keys by colour, not by index.
    for (uint8_t index : p.picture.indices) keyInsideShape |= index != 0 && p.picture.Colour(index) == e.key;
    EXPECT_FALSE(keyInsideShape);
  }
}

// Every pixel of columns [x0, x1) is the key.
bool ColumnsAreKey(const tools::IndexedPicture& p, int x0, int x1) {
  const uint32_t key = p.Colour(p.indices[0]);
  for (int y = 0; y < p.height; ++y) {
    // An empty range passes: with x0 equal to x1 no pixel is looked at. The font checks lean on
    // this where a cell has no gap or no blank cells follow.
    for (int x = x0; x < x1; ++x) {
      if (p.Colour(p.indices[static_cast<size_t>(y) * p.width + x]) != key) return false;
    }
  }
  return true;
}

// Position n in charset is cell n, which starts at column n * pitch. Columns from glyphColumns up
// to pitch are a gap the show does not sample.
struct FontCells {
  const char* name;
  const char* charset;
  int pitch;
  int glyphColumns;  // columns of a cell that the show samples
};

// For font12, cell 3 starts at column 27: columns 27 to 34 are sampled and column 35 is the gap.
// In font8 the pitch equals the sampled width, so there is no gap.
const FontCells kFonts[] = {
    {"font8", gfx::Font8Charset, 8, 8},
    {"font12", gfx::Font12Charset, 9, 8},
    {"font16", gfx::Font16Charset, 16, 15},
};

TEST_F(ShowPicturesTest, GlyphCellsHoldInkAndBlankCellsHoldNone) {
  ASSERT_TRUE(built_) << error_;
  for (const FontCells& font : kFonts) {
    SCOPED_TRACE(font.name);
    const tools::IndexedPicture& p = Picture(font.name).picture;
    const int used = static_cast<int>(std::strlen(font.charset));
    EXPECT_TRUE(ColumnsAreKey(p, 0, font.pitch)) << "cell 0 is the space";
    for (int cell = 1; cell < used; ++cell) {
      EXPECT_FALSE(ColumnsAreKey(p, cell * font.pitch, cell * font.pitch + font.glyphColumns))
          << "cell " << cell << " ('" << font.charset[cell] << "') is empty";
      // For font8 this range is empty and the check passes by itself; for font12 and font16 it is
      // one column wide.
      EXPECT_TRUE(ColumnsAreKey(p, cell * font.pitch + font.glyphColumns, (cell + 1) * font.pitch))
          << "cell " << cell << " spills into its unsampled columns";
    }
    // This also covers columns too few for a whole cell: font12 is 512 wide, so 56 cells of 9 end
    // at column 504 and 8 columns are left over.
    EXPECT_TRUE(ColumnsAreKey(p, used * font.pitch, p.width)) << "cells after the list stay blank";
  }
}

// The soft edge averages a pixel's neighbours into its alpha, which would leave thin strokes
// faint: every glyph must still reach high opacity somewhere once the show loads it.
TEST_F(ShowPicturesTest, SoftenedGlyphsKeepOpaqueStrokes) {
  ASSERT_TRUE(built_) << error_;
  for (const FontCells& font : kFonts) {
    SCOPED_TRACE(font.name);
    const tools::GeneratedPicture& g = Picture(font.name);
    // Encoding and loading again gives the alphas the show will draw with; the indexed picture has
    // no soft edge yet.
    const tools::ArgbImage texels = tools::LoadAsShow(tools::EncodePicture(g), g.alphaMode);
    // The cell columns below are worked out from the sheet's width, so a different texel width
    // would make them read the wrong places.
    ASSERT_EQ(texels.width, g.picture.width);
    const int used = static_cast<int>(std::strlen(font.charset));
    for (int cell = 1; cell < used; ++cell) {
      // The strongest alpha of the sampled columns only. One texel of 200 or more is enough, so
      // thin strokes may still have faint edges.
      int strongest = 0;
      for (int y = 0; y < texels.height; ++y) {
        for (int x = cell * font.pitch; x < cell * font.pitch + font.glyphColumns; ++x) {
          strongest = std::max(strongest, static_cast<int>(texels.At(x, y) >> 24));
        }
      }
      EXPECT_GE(strongest, 200) << "cell " << cell << " ('" << font.charset[cell] << "')";
    }
  }
}

TEST_F(ShowPicturesTest, LogoAndBallsHaveSolidBodiesAfterTheSoftEdge) {
  ASSERT_TRUE(built_) << error_;
  struct Case {
    const char* name;
    int minimumOpaque;  // texels with alpha 250 or more
  };
  // The logo has 448 * 88 = 39424 texels, of which 12000 must be nearly opaque. The balls need 4 *
  // 1900 = 7600 of 16384, counted over the whole picture and not ball by ball.
  for (const Case& c : {Case{"logo", 12000}, Case{"balls", 4 * 1900}}) {
    SCOPED_TRACE(c.name);
    const tools::GeneratedPicture& g = Picture(c.name);
    const tools::ArgbImage texels = tools::LoadAsShow(tools::EncodePicture(g), g.alphaMode);
    int opaque = 0;
    for (uint32_t t : texels.pixels) opaque += (t >> 24) >= 250;
    EXPECT_GE(opaque, c.minimumOpaque);
    // Nothing may touch the picture's border: the edge average would cut it off hard.
    EXPECT_TRUE(ColumnsAreKey(g.picture, 0, 1));
    EXPECT_TRUE(ColumnsAreKey(g.picture, g.picture.width - 1, g.picture.width));
  }
}

TEST(ArtPictureTest, ManyColoursReduceToAPaletteThatNeverHoldsTheKey) {
  tools::ArtPicture picture(64, 64, 0x000000);
  // Column 0 keeps the key from the constructor. Elsewhere red is at least 4, so no painted pixel
  // equals the key, and the 63 * 64 = 4032 different colours cannot fit a palette of 256:
  // reduction has to happen.
  for (int y = 0; y < 64; ++y) {
    for (int x = 1; x < 64; ++x)
      picture.At(x, y) = static_cast<uint32_t>((x * 4) << 16 | (y * 4) << 8 | ((x + y) & 3));
  }
  picture.At(5, 5) = 0x000001;  // close to the key: must not be merged into it
  const tools::IndexedPicture indexed = tools::ToIndexed(picture);
  EXPECT_EQ(indexed.Colour(0), 0x000000u);
  for (int y = 0; y < 64; ++y) {
    EXPECT_EQ(indexed.indices[static_cast<size_t>(y) * 64], 0) << "key pixels map to entry 0";
    for (int x = 1; x < 64; ++x) {
      const uint8_t index = indexed.indices[static_cast<size_t>(y) * 64 + x];
      // Both checks are needed: a painted pixel must not use the key's entry, nor another entry
      // that was averaged or rounded to the key's colour.
      ASSERT_NE(index, 0);
      ASSERT_NE(indexed.Colour(index), 0x000000u);
      // Colour reduction stays close: gradients of 4 per step into 255 entries.
      const uint32_t want = picture.At(x, y), got = indexed.Colour(index);
      // A difference of 24 is six gradient steps of 4, allowed in each channel separately.
      for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(tools::Channel(want, c) - tools::Channel(got, c)), 24);
    }
  }
}

TEST(ArtPictureTest, FewColoursAreKeptExactly) {
  tools::ArtPicture picture(3, 1, 0x545C78);
  picture.At(1, 0) = 0x123456;
  picture.At(2, 0) = 0xFFFFFF;
  const tools::IndexedPicture indexed = tools::ToIndexed(picture);
  EXPECT_EQ(indexed.Colour(indexed.indices[0]), 0x545C78u);
  EXPECT_EQ(indexed.Colour(indexed.indices[1]), 0x123456u);
  EXPECT_EQ(indexed.Colour(indexed.indices[2]), 0xFFFFFFu);
}

TEST(GlyphSheetTest, ReadsGlyphsAndRefusesMalformedOnes) {
  struct Case {
    const char* text;
    const char* errorPart;  // nullptr: parses
  };
  // Glyphs are two by two with the symbols "#.", and each bad text breaks one rule. The good one
  // also has a comment, blank lines and "[[]", which names the bracket itself as a glyph.
  const Case cases[] = {
      {"// comment\n[A]\n#.\n.#\n\n[[]\n##\n..\n", nullptr},
      {"[A]\n#..\n.#\n", "wide"},
      {"[A]\n#x\n.#\n", "unknown symbol"},
      {"[A]\n#.\n.#\n[A]\n..\n..\n", "twice"},
      {"[A]\n#.\n", "cut short"},
      {"A\n#.\n.#\n", "header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    tools::GlyphSheet sheet;
    std::string error;
    const bool ok = tools::ParseGlyphSheet(c.text, 2, 2, "#.", &sheet, &error);
    EXPECT_EQ(ok, c.errorPart == nullptr) << error;
    // Only a telling part of the message is compared, so its wording can change without breaking
    // the test.
    if (c.errorPart) {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
  }
  tools::GlyphSheet sheet;
  std::string error;
  ASSERT_TRUE(tools::ParseGlyphSheet("[A]\n#.\n.#\n[[]\n##\n..\n", 2, 2, "#.", &sheet, &error));
  EXPECT_EQ(sheet.glyphs.at('A'), (std::vector<std::string>{"#.", ".#"}));
  EXPECT_EQ(sheet.glyphs.at('['), (std::vector<std::string>{"##", ".."}));
}

TEST(LogoDesignTest, ShapesAddAndCutInOrder) {
  tools::LogoDesign design;
  std::string error;
  // The rectangle fills 0 to 4 both ways and the cut then removes 1 to 3. So (0.5, 0.5) lies on
  // the ring, (2, 2) in the hole and (4.5, 0.5) outside. Cutting first would let the rectangle
  // fill the hole again.
  ASSERT_TRUE(
      tools::ParseLogoDesign("word O\n[O] 4\nrect 0 0 4 4\ncut 1 1  3 1  3 3  1 3\n", &design, &error))
      << error;
  const tools::LetterShape& o = design.letters.at('O');
  EXPECT_EQ(o.width, 4.0f);
  EXPECT_TRUE(tools::LetterCovers(o, 0.5f, 0.5f));
  EXPECT_FALSE(tools::LetterCovers(o, 2.0f, 2.0f));
  EXPECT_FALSE(tools::LetterCovers(o, 4.5f, 0.5f));
}

TEST(LogoDesignTest, RefusesMalformedDesigns) {
  const char* cases[] = {
      "word AB\n[A] 2\nrect 0 0 1 1\n",  // B has no design
      "word A\n[A] 2\nrect 0 0 1\n",     // rect needs four numbers
      "word A\n[A] 2\npoly 0 0 1 1\n",   // a polygon needs three points
      "word A\nrect 0 0 1 1\n",          // shape outside a letter
      "word A\n[A] 2\nspin 0 0\n",       // unknown command
      "[A] 2\nrect 0 0 1 1\n",           // no word
      "word A\n[A] 2\nglint 1 2\n",      // a glint needs its size
  };
  for (const char* text : cases) {
    tools::LogoDesign design;
    // Fresh for each case, so that a message left by an earlier refusal cannot satisfy the check
    // below.
    std::string error;
    EXPECT_FALSE(tools::ParseLogoDesign(text, &design, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

// A maker's picture: transparent background, a red bar, a black dot (black is the key colour
// of imported pictures, so the dot must survive as a near-black).
std::vector<uint8_t> MakerPicture(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
  for (int y = 2; y < 6; ++y) {
    // The bar covers rows 2 to 5 and leaves four clear columns at each side, so the corner pixel
    // stays transparent. At 40x8 it spans columns 4 to 35.
    for (int x = 4; x < width - 4; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      // Red stays within 200 to 249. With the four greens 40, 60, 80 and 100 that makes at most
      // 200 colours, few enough for a palette of 256 together with the key and the dot.
      p[0] = static_cast<uint8_t>(200 + x % 50);
      p[1] = static_cast<uint8_t>(y * 20);
      p[2] = 40;
      p[3] = 255;
    }
  }
  uint8_t* dot = &rgba[(static_cast<size_t>(1) * width + 1) * 4];
  // Only alpha is set: the colour bytes are still zero, which makes the dot opaque pure black.
  dot[3] = 255;
  return rgba;
}

TEST(ArtImportTest, TransparencyBecomesTheKeyAndEveryOpaquePixelStays) {
  for (const char* name : {"signature", "logo"}) {
    SCOPED_TRACE(name);
    const tools::ImportTarget* target = tools::FindImportTarget(name);
    ASSERT_NE(target, nullptr);
    const std::vector<uint8_t> rgba = MakerPicture(target->width, target->height);
    std::vector<uint8_t> gif;
    std::string error;
    ASSERT_TRUE(tools::ImportRgba(*target, target->width, target->height, rgba, &gif, &error)) << error;
    // A GIF starts with a 6-byte signature and a 7-byte screen descriptor, then 256 colours of 3
    // bytes. Asserting that length also keeps the reads of the first bytes below in range.
    ASSERT_GE(gif.size(), 13u + 768u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF87a");
    // Bit 7 says that a global table follows, and the low three bits hold 7 for 2^(7+1) = 256
    // entries.
    EXPECT_EQ(gif[10] & 0x87, 0x87) << "a global table of 256 entries";
    // The show's own load: the key pixels go, every painted pixel keeps its alpha source.
    const tools::ArgbImage keyed = tools::LoadAsShow(gif, gfx::AlphaColourKey);
    ASSERT_EQ(keyed.width, target->width);
    ASSERT_EQ(keyed.height, target->height);
    for (int y = 0; y < keyed.height; ++y) {
      for (int x = 0; x < keyed.width; ++x) {
        const bool painted = rgba[(static_cast<size_t>(y) * keyed.width + x) * 4 + 3] != 0;
        ASSERT_EQ(keyed.At(x, y) >> 24, painted ? 255u : 0u) << x << "," << y;
      }
    }
  }
}

TEST(ArtImportTest, RefusesWrongSizesAndAnOpaqueCorner) {
  const tools::ImportTarget& logo = *tools::FindImportTarget("logo");
  std::vector<uint8_t> gif;
  std::string error;
  EXPECT_FALSE(tools::ImportRgba(logo, 440, 88, MakerPicture(440, 88), &gif, &error));
  EXPECT_EQ(error, "the picture is 440x88; the logo must be 448x88");
  std::vector<uint8_t> corner = MakerPicture(448, 88);
  // Byte 3 is the alpha of pixel (0, 0). The rest of the background stays clear, so this picture
  // mixes transparency with an opaque corner.
  corner[3] = 255;
  EXPECT_FALSE(tools::ImportRgba(logo, 448, 88, corner, &gif, &error));
  EXPECT_EQ(
      error,
      "the top-left pixel is opaque; the show takes its colour as the transparent key, so leave it clear");
  EXPECT_EQ(tools::FindImportTarget("sprites"), nullptr);
  // An opaque picture keys on its top-left colour, as the show does.
  std::vector<uint8_t> opaque = MakerPicture(40, 8);
  // Each clear pixel gets the same opaque colour, leaving no transparency at all. That is what
  // separates this accepted picture from the refused one above, whose corner is opaque too.
  for (size_t i = 0; i < opaque.size(); i += 4) {
    if (opaque[i + 3] == 0) {
      opaque[i] = 9, opaque[i + 1] = 99, opaque[i + 2] = 199, opaque[i + 3] = 255;
    }
  }
  ASSERT_TRUE(tools::ImportRgba(*tools::FindImportTarget("signature"), 40, 8, opaque, &gif, &error)) << error;
  const tools::ArgbImage keyed = tools::LoadAsShow(gif, gfx::AlphaColourKey);
  EXPECT_EQ(keyed.At(0, 0), 0u);
  // Column 10, row 3 lies inside the bar, so it must survive the keying.
  EXPECT_EQ(keyed.At(10, 3) >> 24, 255u);
}

TEST(ArtImportTest, ManifestKeepsOneLinePerImportedPicture) {
  const std::string path = testsupport::ScratchPath("art_import_manifest").string() + ".txt";
  // Clears a file left by an earlier run that had the same process id, since the next step needs
  // the manifest to be missing.
  std::remove(path.c_str());
  std::string error;
  std::vector<tools::ManifestEntry> entries;
  // A missing manifest counts as an empty one and not as an error, so the first import can start
  // from nothing.
  EXPECT_TRUE(tools::ReadManifest(path, &entries, &error)) << error;
  EXPECT_TRUE(entries.empty());
  const std::vector<uint8_t> first = {1, 2, 3}, second = {4, 5}, third = {6};
  ASSERT_TRUE(tools::RecordImport(path, "logo", "old-logo.png", first, &error)) << error;
  ASSERT_TRUE(tools::RecordImport(path, "signature", "sig.png", second, &error)) << error;
  // The second logo import replaces the first in its place: there are still two entries, with logo
  // before signature.
  ASSERT_TRUE(tools::RecordImport(path, "logo", "new-logo.png", third, &error)) << error;
  ASSERT_TRUE(tools::ReadManifest(path, &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "logo");
  EXPECT_EQ(entries[0].source, "new-logo.png");
  EXPECT_EQ(entries[0].crc, tools::Crc32(third));
  EXPECT_EQ(entries[1].name, "signature");
  EXPECT_EQ(entries[1].crc, tools::Crc32(second));
  // The standard CRC-32 check value for the digits 1 to 9. The checks above compare Crc32 only
  // with itself, so this one pins down the algorithm.
  EXPECT_EQ(tools::Crc32({'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0xCBF43926u);
  std::remove(path.c_str());
}

}  // namespace
