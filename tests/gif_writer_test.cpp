// gif_writer_test.cpp -- the GIF writer produces exactly the file layout the show's decoder reads.
#include "tools/common/gif_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "testing/gif_reference.h"

namespace {

// Checks the files from tools::EncodeGif87a in two ways: byte by byte against a fixed layout, and
// by decoding them again with giflib. MakePicture supplies repeatable noise for both. The layout
// test also reads the raw LZW codes back through ReadLzwCodes to see where clear codes fall, which
// a comparison of decoded pixels would not show. Sizes that cannot be written must give an empty
// file.
uint16_t ReadLe16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

struct Picture {
  int width, height;
  std::vector<uint8_t> palette, indices;
};

// A small deterministic generator so the pictures do not depend on the C library.
Picture MakePicture(int width, int height, int colours, uint32_t seed) {
  Picture p{width, height, std::vector<uint8_t>(768),
            std::vector<uint8_t>(static_cast<size_t>(width) * height)};
  for (int i = 0; i < 768; ++i) p.palette[i] = static_cast<uint8_t>(i * 37 + 11);
  for (auto& index : p.indices) {
    seed = seed * 1664525u + 1013904223u;
    // With colours at 1 the remainder is always 0, which makes a picture of a single index.
    index = static_cast<uint8_t>((seed >> 24) % colours);
  }
  return p;
}

TEST(GifWriterTest, WritesTheFixedLayout) {
  const Picture p = MakePicture(300, 70, 256, 1);  // noise: the string table fills several times
  const std::vector<uint8_t> file =
      tools::EncodeGif87a(p.width, p.height, p.palette.data(), p.indices.data());
  // Stops here if the file is too short for the fixed offsets read below.
  ASSERT_GT(file.size(), 792u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF87a");
  EXPECT_EQ(ReadLe16(file, 6), 300);
  EXPECT_EQ(ReadLe16(file, 8), 70);
  // Bit 7 says a global colour table is present, and the low three bits, all set, give 2 to the
  // power 7 + 1 entries. The other bits are left unchecked.
  EXPECT_EQ(file[10] & 0x87, 0x87) << "global colour table of 256 entries";
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 13, file.begin() + 781), p.palette);
  const std::vector<uint8_t> descriptor(file.begin() + 781, file.begin() + 791);
  EXPECT_EQ(descriptor, (std::vector<uint8_t>{0x2C, 0, 0, 0, 0, 300 & 255, 300 >> 8, 70, 0, 0}));

  size_t pos = 791;
  EXPECT_EQ(file[pos], 8) << "minimum code size";
  // Moves pos from the minimum code size byte to the one after the block terminator, which the
  // check near the end relies on.
  const std::vector<testsupport::LzwCode> codes = testsupport::ReadLzwCodes(file, pos);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front().code, 256) << "the stream starts with a clear code";
  EXPECT_EQ(codes.back().code, 257) << "the stream ends with the end code";
  int clears = 0;
  // Starts at 1 because the opening clear code does not follow a full table. After a clear the
  // table holds 258 codes; the first code adds nothing and each later one adds an entry, so 3839
  // codes lie between two clears.
  for (size_t i = 1; i < codes.size(); ++i) {
    const bool full = codes[i].tableSize == 4096 && codes[i - 1].code != 256;
    EXPECT_EQ(codes[i].code == 256, full) << "code " << i << ": a clear code exactly when the table is full";
    clears += codes[i].code == 256;
  }
  EXPECT_GE(clears, 2);
  EXPECT_EQ(pos + 1, file.size()) << "only the trailer follows the image data";
  EXPECT_EQ(file.back(), 0x3B);
}

TEST(GifWriterTest, RoundTripsThroughAReferenceDecoder) {
  // The sizes range from a single pixel to noise that overflows the string table, with
  // single-colour and two-colour pictures between them.
  const Picture cases[] = {MakePicture(1, 1, 1, 2),     MakePicture(17, 5, 3, 3),
                           MakePicture(64, 64, 256, 4), MakePicture(640, 16, 2, 5),
                           MakePicture(448, 88, 1, 6),  MakePicture(448, 88, 256, 7)};
  for (const Picture& p : cases) {
    const std::vector<uint8_t> file =
        tools::EncodeGif87a(p.width, p.height, p.palette.data(), p.indices.data());
    const testsupport::ReferenceImage image = testsupport::DecodeWithGiflib(file);
    ASSERT_TRUE(image.ok) << p.width << "x" << p.height;
    EXPECT_EQ(image.width, p.width);
    EXPECT_EQ(image.height, p.height);
    EXPECT_EQ(image.indices, p.indices);
    EXPECT_EQ(image.palette, p.palette);
  }
}

TEST(GifWriterTest, RefusesImpossibleSizes) {
  const std::vector<uint8_t> palette(768), indices(4);
  EXPECT_TRUE(tools::EncodeGif87a(0, 4, palette.data(), indices.data()).empty());
  EXPECT_TRUE(tools::EncodeGif87a(4, -1, palette.data(), indices.data()).empty());
  // GIF stores each dimension in 16 bits, so 65535 is the limit. With only four indices supplied,
  // the refusal must come before any pixels are read.
  EXPECT_TRUE(tools::EncodeGif87a(70000, 1, palette.data(), indices.data()).empty());
}

}  // namespace
