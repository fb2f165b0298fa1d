// gif_decoder_test.cpp -- the picture decoder against giflib's, on generated streams and on the
// embedded pictures, and its behaviour on streams that are cut short or say too much.
#include "gfx/gif/gif_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/embedded_assets.h"
#include "testing/gif_reference.h"
#include "tools/common/gif_writer.h"

namespace {

using testsupport::DecodeWithGiflib;
using testsupport::EncodeLzwCodes;
using testsupport::PackLzwCodes;
using testsupport::WrapGif;

// Feeds GIF streams to gfx::GifDecoder and compares the ARGB pixels with known indices and, where
// the two should agree, with giflib's result. Noise from MakeIndices is turned into LZW codes,
// packed into bytes and wrapped as a file, so the right picture is known before decoding starts.
// DecodeGuarded wraps the decoding call and watches for writes outside the output, and
// ExpectDecodesLikeGiflib builds on it. The later tests damage or shorten such files, or shrink
// the output, and check the returned flag together with what stayed written.
std::vector<uint8_t> TestPalette() {
  std::vector<uint8_t> palette(768);
  // The step 71 is odd, so the 256 entries all differ and a wrong index shows up as a wrong
  // colour. Entry 0 is 5, 76, 147 and entry 1 is 218, 33, 104.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 71 + 5);
  return palette;
}

// Gives the opaque A8R8G8B8 word of a palette entry; entry 0 of TestPalette gives 0xFF054C93. The
// mask wraps indices from 256 up, so 300 picks entry 44.
uint32_t Pixel(const std::vector<uint8_t>& palette, int index) {
  const uint8_t* rgb = &palette[3 * (index & 255)];
  return 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

std::vector<uint32_t> ToPixels(const std::vector<uint8_t>& palette, const std::vector<uint8_t>& indices) {
  std::vector<uint32_t> pixels;
  for (uint8_t index : indices) pixels.push_back(Pixel(palette, index));
  return pixels;
}

// Noise with `colours` colours and runs of up to `run` repeats: short runs fill the string table
// quickly, long runs make codes that are used in the step that defines them.
std::vector<uint8_t> MakeIndices(size_t count, int colours, int run, uint32_t seed) {
  std::vector<uint8_t> indices;
  while (indices.size() < count) {
    // Unsigned arithmetic wraps, so a seed gives the same picture on every platform. Colour and
    // run length come from the upper bits because the low bits of such a generator repeat after a
    // few steps.
    seed = seed * 1664525u + 1013904223u;
    // Only eight bits are left after the shift, so more than 256 colours cannot occur. Both
    // colours and run must be at least 1, or the remainder divides by zero.
    const int colour = static_cast<int>((seed >> 24) % colours);
    const size_t repeats = 1 + (seed >> 8) % run;
    // The second condition cuts the last run short, so the result has exactly count entries.
    for (size_t i = 0; i < repeats && indices.size() < count; ++i)
      indices.push_back(static_cast<uint8_t>(colour));
  }
  return indices;
}

// The decoder is a member, so the cases within one test share it and state left over from an
// earlier stream would spoil a later one.
class GifDecoderTest : public ::testing::Test {
 protected:
  // Decodes into exactly width x height pixels, behind and before a guard zone.
  bool DecodeGuarded(const std::vector<uint8_t>& file, size_t pixelCount, std::vector<uint32_t>* pixels) {
    // The output area is prefilled too, so a pixel the decoder leaves alone reads back as
    // kGuardValue. Its alpha is 0x5A, while Pixel always gives 0xFF, so the two cannot be
    // confused.
    std::vector<uint32_t> buffer(pixelCount + 2 * kGuard, kGuardValue);
    const bool result = decoder.Decode(file.data(), file.size(), buffer.data() + kGuard, pixelCount);
    for (size_t i = 0; i < kGuard; ++i) {
      EXPECT_EQ(buffer[i], kGuardValue) << "written before the output";
      EXPECT_EQ(buffer[kGuard + pixelCount + i], kGuardValue) << "written past the output";
    }
    pixels->assign(buffer.begin() + kGuard, buffer.end() - kGuard);
    return result;
  }

  // Our decoder and giflib's agree, and both give `expected`.
  void ExpectDecodesLikeGiflib(const std::vector<uint8_t>& file, const std::vector<uint32_t>& expected,
                               const std::string& name) {
    // A failing ASSERT leaves only this helper, so the caller goes on with its next case; the
    // trace puts the case name into each message.
    SCOPED_TRACE(name);
    int width = 0, height = 0;
    ASSERT_TRUE(decoder.ReadHeader(file.data(), file.size(), &width, &height));
    const testsupport::ReferenceImage reference = DecodeWithGiflib(file);
    ASSERT_TRUE(reference.ok);
    ASSERT_EQ(reference.width, width);
    ASSERT_EQ(reference.height, height);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(DecodeGuarded(file, static_cast<size_t>(width) * height, &pixels));
    // The reference indices go through the palette giflib read from the file. The check against
    // expected below does not depend on giflib, so it also catches an error both decoders share.
    EXPECT_EQ(ToPixels(reference.palette, reference.indices), pixels) << "differs from giflib";
    EXPECT_EQ(expected, pixels);
  }

  static constexpr size_t kGuard = 16;
  static constexpr uint32_t kGuardValue = 0x5A5A5A5Au;
  gfx::GifDecoder decoder;
  const std::vector<uint8_t> palette = TestPalette();
};

TEST_F(GifDecoderTest, MatchesGiflibOnGeneratedStreams) {
  struct Case {
    const char* name;
    int width, height, minCodeSize, colours, run;
    size_t blockSize;
    bool clearWhenFull;
  };
  // In each row colours is at most 1 << minCodeSize, since every index must exist as a code of its
  // own before the table has grown. The block sizes run from one byte to 255, the largest a length
  // byte can hold.
  const Case cases[] = {
      {"min code size 2, one-byte sub-blocks", 40, 30, 2, 4, 9, 1, true},
      {"min code size 3, codes split across 7-byte blocks", 50, 31, 3, 8, 3, 7, true},
      {"min code size 4", 64, 40, 4, 16, 2, 255, true},
      {"min code size 5", 33, 33, 5, 32, 4, 100, true},
      {"min code size 6", 70, 20, 6, 64, 1, 255, true},
      {"min code size 7", 128, 20, 7, 128, 1, 13, true},
      {"min code size 8, table fills to 4096 codes then clear", 448, 88, 8, 256, 2, 255, true},
      {"min code size 8, full table without clear code", 300, 80, 8, 256, 1, 255, false},
      {"long runs reuse the code being defined", 256, 64, 8, 2, 400, 255, true},
      {"a single colour", 640, 16, 8, 1, 1, 255, true},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> indices =
        MakeIndices(static_cast<size_t>(c.width) * c.height, c.colours, c.run, 7);
    // Without clearWhenFull the stream goes on after the table has reached 4096 codes, so the
    // decoder has to keep using the full table as it stands.
    const std::vector<int> codes = EncodeLzwCodes(indices, c.minCodeSize, c.clearWhenFull);
    const std::vector<uint8_t> file =
        WrapGif(c.width, c.height, palette, c.minCodeSize, PackLzwCodes(codes, c.minCodeSize), c.blockSize);
    ExpectDecodesLikeGiflib(file, ToPixels(palette, indices), c.name);
  }
}

TEST_F(GifDecoderTest, MatchesGiflibOnWrittenPictures) {
  const std::vector<uint8_t> indices = MakeIndices(256 * 64, 256, 3, 11);
  const std::vector<uint8_t> file = tools::EncodeGif87a(256, 64, palette.data(), indices.data());
  ExpectDecodesLikeGiflib(file, ToPixels(palette, indices), "writer output");
}

TEST_F(GifDecoderTest, DecodesHandmadeCodeSequences) {
  struct Case {
    const char* name;
    int minCodeSize;
    std::vector<int> codes;
    std::vector<int> expected;  // colour indices
    bool giflib;                // giflib reads the stream the same way
  };
  // With minimum code size 2, 4 clears, 5 ends and 6 is the first free code. In the first row 1
  // gives one pixel, 6 is not defined yet and so means the previous string plus its own first
  // index, two pixels, and 7 gives three in the same way: six in all. With size 8 the first free
  // code is 258, so 500 is read as 258 and gives 9, 9.
  const Case cases[] = {
      {"a code used in the step that defines it", 2, {4, 1, 6, 7, 5}, {1, 1, 1, 1, 1, 1}, true},
      {"a run of clear codes acts as one", 2, {4, 4, 4, 1, 4, 4, 2, 5}, {1, 2}, true},
      {"a clear code followed by the end code", 2, {4, 3, 4, 5}, {3}, true},
      {"without a leading clear code the first code defines an entry", 2, {1, 2, 5}, {1, 2}, false},
      {"a first code after a clear that is no colour is index 0", 2, {4, 7, 2, 5}, {0, 2}, false},
      {"a code beyond the next free one is read as that one", 8, {256, 9, 500, 257}, {9, 9, 9}, false},
      {"indices above 255 show palette entry index & 255", 9, {512, 300, 5, 511, 513}, {300, 5, 511}, false},
  };
  for (const Case& c : cases) {
    // The picture is one row, exactly as wide as the expected output.
    const std::vector<uint8_t> file = WrapGif(static_cast<int>(c.expected.size()), 1, palette, c.minCodeSize,
                                              PackLzwCodes(c.codes, c.minCodeSize), 2);
    std::vector<uint32_t> expected;
    for (int index : c.expected) expected.push_back(Pixel(palette, index));
    // Rows marked false are compared with the listed indices alone.
    if (c.giflib) {
      ExpectDecodesLikeGiflib(file, expected, c.name);
    } else {
      std::vector<uint32_t> pixels;
      EXPECT_TRUE(DecodeGuarded(file, expected.size(), &pixels)) << c.name;
      EXPECT_EQ(pixels, expected) << c.name;
    }
  }
}

TEST_F(GifDecoderTest, EmbeddedPicturesMatchGiflib) {
  struct Asset {
    const char* name;
    const unsigned char* data;
    size_t size;
  };
  const Asset assets[] = {
      {"logo", data::kAsset_logo_gif, data::kAsset_logo_gif_size},
      {"balls", data::kAsset_balls_gif, data::kAsset_balls_gif_size},
      {"font8", data::kAsset_font8_gif, data::kAsset_font8_gif_size},
      {"font12", data::kAsset_font12_gif, data::kAsset_font12_gif_size},
      {"font16", data::kAsset_font16_gif, data::kAsset_font16_gif_size},
      {"signature", data::kAsset_signature_gif, data::kAsset_signature_gif_size},
  };
  int checked = 0;
  for (const Asset& asset : assets) {
    // An asset of size zero is passed over; if that holds for all of them, the test is skipped
    // rather than passed.
    if (asset.size == 0) continue;
    const std::vector<uint8_t> file(asset.data, asset.data + asset.size);
    const testsupport::ReferenceImage reference = DecodeWithGiflib(file);
    ASSERT_TRUE(reference.ok) << asset.name;
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF87a") << asset.name;
    // Offset 791 is 13 bytes of header and screen descriptor, 768 of colour table and 10 of image
    // descriptor.
    EXPECT_EQ(file[791], 8) << asset.name << ": minimum code size";
    // The image has to cover the whole screen, because the output is sized from the screen while
    // giflib's indices are sized from the image.
    EXPECT_EQ(reference.imageLeft, 0) << asset.name;
    EXPECT_EQ(reference.imageTop, 0) << asset.name;
    EXPECT_EQ(reference.imageWidth, reference.width) << asset.name;
    EXPECT_EQ(reference.imageHeight, reference.height) << asset.name;
    // No separate source of the right pixels exists here, so giflib's own indices serve as the
    // expected picture.
    ExpectDecodesLikeGiflib(file, ToPixels(reference.palette, reference.indices), asset.name);
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no embedded pictures yet";
}

TEST_F(GifDecoderTest, ReadHeaderTestsOnlyTheSignatureAndSize) {
  // A width of 300 needs both bytes of its field, and the empty code data shows that the header is
  // accepted without a picture behind it.
  std::vector<uint8_t> file = WrapGif(300, 2, palette, 8, {}, 255);
  int width = -1, height = -1;
  EXPECT_TRUE(decoder.ReadHeader(file.data(), file.size(), &width, &height));
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 2);
  EXPECT_TRUE(decoder.ReadHeader(file.data(), file.size(), nullptr, nullptr));
  EXPECT_FALSE(decoder.ReadHeader(nullptr, 100, &width, &height));
  // The height occupies bytes 8 and 9, so ten bytes are the least that will do.
  EXPECT_FALSE(decoder.ReadHeader(file.data(), 9, &width, &height)) << "too short for the screen size";
  file[4] = '9';
  EXPECT_TRUE(decoder.ReadHeader(file.data(), file.size(), &width, &height)) << "GIF89a passes";
  // The signature now reads GIF79a, which is neither of the two accepted versions.
  file[3] = '7';
  EXPECT_FALSE(decoder.ReadHeader(file.data(), file.size(), &width, &height));
}

TEST_F(GifDecoderTest, RefusesMinimumCodeSizesOutside2To9) {
  for (int m : {0, 1, 10, 12, 255}) {
    // The stream is valid for size 8 and only the size byte is changed afterwards, so that byte
    // alone must cause the refusal.
    std::vector<uint8_t> file = WrapGif(2, 1, palette, 8, PackLzwCodes({256, 1, 2, 257}, 8));
    file[791] = static_cast<uint8_t>(m);
    std::vector<uint32_t> pixels;
    EXPECT_FALSE(DecodeGuarded(file, 2, &pixels)) << m;
    EXPECT_EQ(pixels, std::vector<uint32_t>(2, kGuardValue)) << m << ": nothing written";
  }
}

TEST_F(GifDecoderTest, StopsAtTheEndOfTheInput) {
  const std::vector<uint8_t> indices = MakeIndices(40 * 30, 16, 3, 3);
  const std::vector<uint8_t> file =
      WrapGif(40, 30, palette, 4, PackLzwCodes(EncodeLzwCodes(indices, 4), 4), 50);
  std::vector<uint32_t> pixels;
  // The whole file must decode first; otherwise the failures expected below would prove nothing.
  ASSERT_TRUE(DecodeGuarded(file, indices.size(), &pixels));
  // Every cut before the last data byte loses the end code; only the terminator and trailer can go.
  for (size_t cut = 0; cut < file.size(); ++cut) {
    const std::vector<uint8_t> truncated(file.begin(), file.begin() + cut);  // exactly cut bytes on the heap
    std::vector<uint32_t> buffer(indices.size());
    const bool result = decoder.Decode(truncated.data(), truncated.size(), buffer.data(), buffer.size());
    // The last two bytes are the block terminator and the trailer. For a file of n bytes, cuts at
    // n - 2 and n - 1 still succeed and all shorter ones fail.
    EXPECT_EQ(result, cut >= file.size() - 2) << "cut at " << cut;
  }
}

TEST_F(GifDecoderTest, StopsAtAnEarlyBlockTerminator) {
  const std::vector<uint8_t> indices = MakeIndices(64 * 16, 64, 2, 5);
  std::vector<uint8_t> file = WrapGif(64, 16, palette, 8, PackLzwCodes(EncodeLzwCodes(indices, 8), 8), 100);
  // The first length byte is at 792 and its 100 data bytes end at 892, so 893 holds the next
  // length. Zero there ends the data before the end code arrives.
  file[792 + 101] = 0;  // the second sub-block's length byte
  std::vector<uint32_t> pixels;
  EXPECT_FALSE(DecodeGuarded(file, indices.size(), &pixels));
  EXPECT_EQ(pixels.front(), Pixel(palette, indices.front())) << "what was decoded stays written";
}

TEST_F(GifDecoderTest, DropsPixelsBeyondTheOutput) {
  const std::vector<uint8_t> indices = MakeIndices(100 * 10, 7, 5, 9);
  const std::vector<uint8_t> file = WrapGif(100, 10, palette, 3, PackLzwCodes(EncodeLzwCodes(indices, 3), 3));
  // Too little room is not an error: decoding still reports success, and the pixels that fit must
  // be the first ones of the picture.
  for (size_t room : {size_t{0}, size_t{1}, size_t{500}, indices.size() - 1}) {
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(DecodeGuarded(file, room, &pixels)) << room;
    const std::vector<uint8_t> kept(indices.begin(), indices.begin() + room);
    EXPECT_EQ(pixels, ToPixels(palette, kept)) << room;
  }
}

TEST_F(GifDecoderTest, AnEarlyEndCodeLeavesTheRestUnwritten) {
  const std::vector<uint8_t> file = WrapGif(4, 1, palette, 2, PackLzwCodes({4, 1, 2, 5}, 2));
  std::vector<uint32_t> pixels;
  EXPECT_TRUE(DecodeGuarded(file, 4, &pixels));
  // The end code came, so the result is true although two of the four pixels were never set. The
  // extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(pixels, (std::vector<uint32_t>{Pixel(palette, 1), Pixel(palette, 2), kGuardValue, kGuardValue}));
}

}  // namespace
