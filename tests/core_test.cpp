// core_test.cpp -- the core every layer shares: the sine tables' single-precision running
// angle, the projection of the screen onto clip space, the swarm's random sequence, and the
// code signature found at a Windows program's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/lcg_random.h"
#include "core/pe_signature.h"
#include "core/projection.h"
#include "core/sine_tables.h"
#include "testing/synthetic_pe.h"

namespace {

TEST(SineTables, EntriesFollowTheSinglePrecisionRunningAngle) {
  const core::SineTables tables;
  const float* SineTable = tables.SineTable;
  const float* CosineTable = tables.CosineTable;
  EXPECT_EQ(SineTable[0], 0.0f);
  EXPECT_EQ(CosineTable[0], 1.0f);
  EXPECT_NEAR(SineTable[1024], 1.0f, 1e-6f);
  EXPECT_NEAR(CosineTable[2048], -1.0f, 1e-6f);
  // The accumulated rounding of the float angle leaves the quarter turn slightly past 90 degrees.
  EXPECT_LT(CosineTable[1024], 0.0f);
  EXPECT_GT(CosineTable[1024], -0.00001f);
}

TEST(Projection, MapsTheScreenOntoClipSpace) {
  const core::Matrix m = core::OrthoOffCenterMatrix(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f);
  struct Case {
    float x, y, clipX, clipY;
  };
  for (const Case& c : {Case{0, 0, -1, 1}, Case{320, 240, 0, 0}, Case{640, 480, 1, -1}}) {
    EXPECT_FLOAT_EQ(c.x * m.m[0][0] + m.m[3][0], c.clipX);
    EXPECT_FLOAT_EQ(c.y * m.m[1][1] + m.m[3][1], c.clipY);
  }
  EXPECT_EQ(m.m[0][0], 1.0f / 320.0f);
  EXPECT_EQ(m.m[1][1], -1.0f / 240.0f);
  EXPECT_EQ(m.m[2][2], 1.0f);
  EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST(LcgRandom, ReproducesTheRuntimeSequenceFromSeedOne) {
  core::LcgRandom random;
  const int kExpected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int value : kExpected) EXPECT_EQ(random.Next(), value);
}

using testsupport::kPeCoffAt;
using testsupport::kPeEntryAt;
using testsupport::kPeImageEnd;
using testsupport::kPeOptionalAt;
using testsupport::kPeSignatureAt;
using testsupport::kPeTableSize;
using testsupport::PutU32Le;

// The image with `tail` after it, signed with `padding` zeros before the table.
std::vector<uint8_t> SignedImage(const std::vector<uint8_t>& tail, size_t padding) {
  return testsupport::SignedPe(testsupport::PeImage(tail), padding);
}

// Where the content ends as a program reads its own file: the headers from the first KiBs, the
// bytes before the table, else the file's end.
size_t ContentEnd(const std::vector<uint8_t>& bytes, size_t headSize = core::kPeHeadBytes) {
  core::PeSignature signature;
  if (!core::FindPeSignature(bytes.data(), std::min(headSize, bytes.size()), bytes.size(), &signature))
    return bytes.size();
  return static_cast<size_t>(
      core::SignedContentEnd(signature, bytes.data(), static_cast<size_t>(signature.tableAt)));
}

TEST(PeSignature, TheContentEndsBeforeTheTableAndItsPadding) {
  const std::vector<uint8_t> trailerEnd = {'P', 'A', 'C', 'K'};
  for (size_t padding = 0; padding < core::kPeTableAlignment; ++padding) {
    const std::vector<uint8_t> bytes = SignedImage(trailerEnd, padding);
    EXPECT_EQ(ContentEnd(bytes), kPeImageEnd + trailerEnd.size()) << padding << " bytes of padding";
    core::PeSignature signature;
    ASSERT_TRUE(core::FindPeSignature(bytes.data(), bytes.size(), bytes.size(), &signature));
    EXPECT_EQ(signature.tableAt, bytes.size() - kPeTableSize);
    EXPECT_EQ(signature.tableSize, kPeTableSize);
    EXPECT_EQ(signature.imageEnd, kPeImageEnd);
    EXPECT_EQ(signature.entryAt, kPeEntryAt);
    EXPECT_EQ(signature.checksumAt, kPeOptionalAt + 64);
  }
  // Nothing after the image: its own zero bytes stay, whatever the table's alignment.
  EXPECT_EQ(ContentEnd(SignedImage({}, 0)), kPeImageEnd);
  EXPECT_EQ(ContentEnd(SignedImage({}, 5)), kPeImageEnd);
  // A program that keeps its symbols ends in their strings, the last of them closed by a zero.
  std::vector<uint8_t> strings = {8, 0, 0, 0, 'a', 'b', 'c', 0};
  for (size_t padding : {0, 2}) {
    std::vector<uint8_t> symbols = SignedImage(strings, padding);
    PutU32Le(&symbols, kPeCoffAt + 8, kPeImageEnd);
    EXPECT_EQ(ContentEnd(symbols), kPeImageEnd + strings.size()) << padding << " bytes of padding";
  }
  // Zeros the content itself ends in are not padding past seven of them.
  EXPECT_EQ(ContentEnd(SignedImage({'K', 0, 0, 0, 0, 0, 0, 0, 0}, 0)), kPeImageEnd + 2);
}

TEST(PeSignature, AnythingElseIsTheFileItself) {
  const std::vector<uint8_t> tail = {'K'};
  const struct Case {
    const char* what;
    size_t at;       // the byte offset changed
    uint32_t value;  // its new 32-bit value
    size_t headSize;
  } cases[] = {
      {"no security entry", kPeEntryAt + 4, 0, core::kPeHeadBytes},
      {"a table that does not end the file", kPeEntryAt + 4, kPeTableSize - 1, core::kPeHeadBytes},
      {"a table past the file's end", kPeEntryAt, 0xfffffff0u, core::kPeHeadBytes},
      {"a table inside the headers", kPeEntryAt, 0x100, core::kPeHeadBytes},
      {"no PE signature", kPeSignatureAt, 0, core::kPeHeadBytes},
      {"a PE signature past the head", 0x3c, 0xfffffffcu, core::kPeHeadBytes},
      {"an optional header past the head", kPeCoffAt + 16, 0xffff, core::kPeHeadBytes},
      {"an optional header too short for the entry", kPeCoffAt + 16, 112 + 4 * 8, core::kPeHeadBytes},
      {"another optional header's magic", kPeOptionalAt, 0x107, core::kPeHeadBytes},
      {"four directories only", kPeOptionalAt + 108, 4, core::kPeHeadBytes},
      {"a section table past the head", kPeCoffAt + 2, 0xffff, core::kPeHeadBytes},
      {"headers cut short by the read", 0, 0x5a4d, kPeOptionalAt + 100},
      {"a head of a few bytes", 0, 0x5a4d, 3},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = SignedImage(tail, 3);
    PutU32Le(&bytes, c.at, c.value);
    EXPECT_EQ(ContentEnd(bytes, c.headSize), bytes.size()) << c.what;
  }
}

TEST(PeSignature, ChecksumFoldsItsCarriesAndSkipsItsOwnField) {
  const std::vector<uint8_t> ones(8, 0xff);
  // 0xffff + 0xffff folds to 0xffff; the field's four bytes count as zero; plus the length.
  EXPECT_EQ(core::PeChecksum(ones.data(), ones.size(), 4), 0xffffu + 8);
  const std::vector<uint8_t> odd = {0x01, 0x02, 0x03};
  EXPECT_EQ(core::PeChecksum(odd.data(), odd.size(), 100), 0x0201u + 0x0003u + 3);
  EXPECT_EQ(core::PeChecksum(odd.data(), odd.size(), 1), 0x0001u + 3);
}

}  // namespace
