// image_texture_test.cpp -- picture textures: the alpha modes, the in-place soft edges, padded
// rows and the failure paths, on the recording device.
#include "gfx/image_texture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/embedded_assets.h"
#include "gfx/gif/gif_decoder.h"
#include "testing/recording_device.h"
#include "testing/scratch_path.h"
#include "tools/common/gif_writer.h"

namespace {

using testsupport::kRowPadding;
using testsupport::RecordingDevice;

// A GIF from RGB colours, one per pixel (at most 256 different ones).
std::vector<uint8_t> MakeGif(int width, int height, const std::vector<uint32_t>& rgb) {
  std::vector<uint8_t> palette(768, 0), indices;
  std::vector<uint32_t> used;
  for (uint32_t colour : rgb) {
    // Colours are numbered in order of first appearance, so the top-left pixel always has index 0.
    size_t index = 0;
    while (index < used.size() && used[index] != colour) ++index;
    if (index == used.size()) {
      used.push_back(colour);
      palette[3 * index] = static_cast<uint8_t>(colour >> 16);
      palette[3 * index + 1] = static_cast<uint8_t>(colour >> 8);
      palette[3 * index + 2] = static_cast<uint8_t>(colour);
    }
    indices.push_back(static_cast<uint8_t>(index));
  }
  return tools::EncodeGif87a(width, height, palette.data(), indices.data());
}

class ImageTextureTest : public ::testing::Test {
 protected:
  // A slot holds its texture until told to release it, and releasing an empty slot does nothing,
  // so this also suits tests that have already released theirs.
  void TearDown() override { slot.ReleaseTexture(); }

  // Returns the error unchecked, so the failure tests can compare it themselves.
  gfx::PictureError LoadSlot(const std::vector<uint8_t>& gif) {
    return slot.LoadFromGif(&device, decoder, gif.data(), gif.size(), gfx::AlphaOpaque);
  }

  // Loads through the device and, separately, through the pixel path; both must agree.
  std::vector<uint32_t> Load(const std::vector<uint8_t>& gif, int modeValue) {
    // The mode arrives as an int so that tests can loop over modes and pass values outside the
    // enumeration.
    const gfx::AlphaMode mode = static_cast<gfx::AlphaMode>(modeValue);
    EXPECT_EQ(slot.LoadFromGif(&device, decoder, gif.data(), gif.size(), mode), gfx::PictureError::None);
    std::vector<uint32_t> texels;
    for (int y = 0; y < slot.height; ++y) {
      for (int x = 0; x < slot.width; ++x) texels.push_back(device.lastTexture->At(x, y));
      // A texture row may be longer than the picture. The texels from width up to pitch must still
      // hold the padding value, which shows that rows are stepped by pitch but filled only up to
      // width.
      for (int x = slot.width; x < device.lastTexture->pitch; ++x)
        EXPECT_EQ(device.lastTexture->At(x, y), kRowPadding) << "row padding";
    }
    // A fresh object that is never given a device, so its pixels cannot come from the texture just
    // read.
    gfx::ImageTexture pixelsOnly;
    std::vector<uint32_t> fromPixels;
    EXPECT_EQ(pixelsOnly.LoadPixels(decoder, gif.data(), gif.size(), mode, &fromPixels),
              gfx::PictureError::None);
    EXPECT_EQ(fromPixels, texels) << "the pixel path differs from the texture path";
    return texels;
  }

  // Declared before slot and therefore destroyed after it.
  RecordingDevice device;
  gfx::GifDecoder decoder;
  gfx::ImageTexture slot;
};

std::vector<int> Alphas(const std::vector<uint32_t>& texels) {
  std::vector<int> alphas;
  for (uint32_t t : texels) alphas.push_back(static_cast<int>(t >> 24));
  return alphas;
}

TEST_F(ImageTextureTest, SoftensABlackCornerInRasterOrder) {
  // The top-left pixel sets the key colour, so only this corner is cut out of the white picture.
  std::vector<uint32_t> picture(12, 0xFFFFFF);
  picture[0] = 0x000000;
  const std::vector<uint8_t> gif = MakeGif(4, 3, picture);
  struct Case {
    int mode;
    std::vector<int> alphas;
  };
  // The softened values are the mean of the surrounding alphas without the pixel itself, rounded
  // down, with places outside the picture counting as 0. For 3x3 the second pixel has four opaque
  // neighbours: 4 * 255 / 8 = 127. The third already sees that 127: (127 + 4 * 255) / 8 = 143.
  // Working from an untouched copy would give 159 there, so the table pins down the in-place
  // order. The 5x5 row divides by 24: 10 * 255 / 24 = 106.
  const Case cases[] = {
      {gfx::AlphaColourKey, {0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {gfx::AlphaSoftEdge3x3, {0, 127, 143, 81, 111, 175, 193, 115, 67, 100, 104, 51}},
      {gfx::AlphaSoftEdge5x5, {0, 106, 100, 72, 61, 77, 70, 49, 38, 45, 36, 23}},
  };
  for (const Case& c : cases) {
    const std::vector<uint32_t> texels = Load(gif, c.mode);
    EXPECT_EQ(slot.width, 4);
    EXPECT_EQ(slot.height, 3);
    EXPECT_EQ(Alphas(texels), c.alphas) << "mode " << c.mode;
    EXPECT_EQ(texels[0], 0u) << "the key pixel becomes transparent black";
    // Softening may change alpha only.
    for (size_t i = 1; i < texels.size(); ++i) EXPECT_EQ(texels[i] & 0xFFFFFFu, 0xFFFFFFu) << "colour kept";
    // Empties the slot so that the next case starts without a texture.
    slot.ReleaseTexture();
  }
}

TEST_F(ImageTextureTest, AlphaModesOnSingleColours) {
  // Key (top-left) is dark blue; the other pixels test one mode each.
  const std::vector<uint32_t> picture = {0x000040, 0xFFFFFF, 0x000000, 0x030303, 0x102030, 0x000040};
  const std::vector<uint8_t> gif = MakeGif(6, 1, picture);
  struct Case {
    int mode;
    std::vector<uint32_t> texels;
  };
  // Luminance is the plain mean of the three channels: 0x10, 0x20 and 0x30 give 0x20. The inverse
  // values are 254 minus that mean, so black gets 0xFE and 0x102030 gets 0xDE, while white ends at
  // 0 instead of -1. White keeps its colour at alpha 0, unlike a key pixel, which becomes 0 as a
  // whole. The opaque mode ignores the key.
  const Case cases[] = {
      {gfx::AlphaOpaque, {0xFF000040, 0xFFFFFFFF, 0xFF000000, 0xFF030303, 0xFF102030, 0xFF000040}},
      {gfx::AlphaFromLuminance, {0, 0xFFFFFFFF, 0x00000000, 0x03030303, 0x20102030, 0}},
      {gfx::AlphaFromInverseLuminance, {0, 0x00FFFFFF, 0xFE000000, 0xFB030303, 0xDE102030, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(gif, c.mode), c.texels) << "mode " << c.mode;
    slot.ReleaseTexture();
  }
}

TEST_F(ImageTextureTest, KeyColourEverywhereClearsEverything) {
  const std::vector<uint8_t> gif = MakeGif(5, 4, std::vector<uint32_t>(20, 0x545C78));
  // Relies on the enumerators from AlphaColourKey to AlphaFromInverseLuminance being consecutive.
  // The opaque mode is left out because it keeps the key colour visible.
  for (int mode = gfx::AlphaColourKey; mode <= gfx::AlphaFromInverseLuminance; ++mode) {
    EXPECT_EQ(Load(gif, mode), std::vector<uint32_t>(20, 0u)) << "mode " << mode;
    slot.ReleaseTexture();
  }
}

TEST_F(ImageTextureTest, KeyInsideAShapeSoftensItsSurroundings) {
  std::vector<uint32_t> picture(25, 0xFF0000);
  picture[0] = 0x000000;
  // The same shape without a hole gives the values to compare with, so the test needs no exact
  // alphas.
  const std::vector<int> solid = Alphas(Load(MakeGif(5, 5, picture), gfx::AlphaSoftEdge3x3));
  slot.ReleaseTexture();
  picture[12] = 0x000000;  // the key colour again, in the middle of the shape
  const std::vector<int> holed = Alphas(Load(MakeGif(5, 5, picture), gfx::AlphaSoftEdge3x3));
  EXPECT_EQ(holed[12], 0);
  // These are the eight pixels around index 12, the centre of the 5x5 picture.
  for (int neighbour : {6, 7, 8, 11, 13, 16, 17, 18})
    EXPECT_LT(holed[neighbour], solid[neighbour]) << neighbour;
}

TEST_F(ImageTextureTest, ModeOutsideTheTableWritesNothing) {
  const std::vector<uint8_t> gif = MakeGif(3, 2, {1, 2, 3, 4, 5, 6});
  // An unknown mode is not reported as an error: Load still expects None, but all texels must be
  // 0. The six source colours are all nonzero, so a copied pixel would be noticed.
  for (int mode : {-1, 6, 100}) {
    EXPECT_EQ(Load(gif, mode), std::vector<uint32_t>(6, 0u)) << "mode " << mode;
    slot.ReleaseTexture();
  }
}

TEST_F(ImageTextureTest, FailuresNameTheirReason) {
  const std::vector<uint8_t> gif = MakeGif(3, 2, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(slot.LoadFromGif(&device, decoder, nullptr, 100, gfx::AlphaOpaque), gfx::PictureError::NoData);
  std::vector<uint8_t> unsigned_gif = gif;
  unsigned_gif[0] = 'J';
  EXPECT_EQ(LoadSlot(unsigned_gif), gfx::PictureError::NotGif);
  EXPECT_STREQ(gfx::PictureErrorText(gfx::PictureError::NotGif), "not a GIF picture");
  EXPECT_EQ(slot.texture, nullptr);
  EXPECT_EQ(slot.LoadFromGif(nullptr, decoder, gif.data(), gif.size(), gfx::AlphaOpaque),
            gfx::PictureError::NoDevice);

  device.failCreate = true;
  EXPECT_EQ(LoadSlot(gif), gfx::PictureError::TextureNotMade);
  EXPECT_EQ(slot.texture, nullptr);
  device.failCreate = false;

  // Past creation the slot keeps its texture until it is released.
  const std::vector<uint8_t> truncated(gif.begin(), gif.end() - 5);
  EXPECT_EQ(LoadSlot(truncated), gfx::PictureError::DoesNotDecode);
  EXPECT_NE(slot.texture, nullptr);
  slot.ReleaseTexture();
  EXPECT_EQ(device.releases, 1);

  device.failLock = true;
  EXPECT_EQ(LoadSlot(gif), gfx::PictureError::TextureNotLocked);
  EXPECT_NE(slot.texture, nullptr);
  slot.ReleaseTexture();
  slot.ReleaseTexture();
  EXPECT_EQ(device.releases, 2) << "an empty slot releases nothing";
  EXPECT_EQ(slot.texture, nullptr);
}

// The assets command writes each embedded picture as stored and, as RGBA, as the show's
// texture of it.
TEST(IntrotoolAssetsTest, ExportsThePicturesAndTheirTextures) {
  struct Picture {
    const char* name;
    const unsigned char* data;
    size_t size;
    gfx::AlphaMode mode;
  };
  const Picture pictures[] = {
      {"logo", data::kAsset_logo_gif, data::kAsset_logo_gif_size, gfx::AlphaSoftEdge5x5},
      {"balls", data::kAsset_balls_gif, data::kAsset_balls_gif_size, gfx::AlphaSoftEdge5x5},
      {"font8", data::kAsset_font8_gif, data::kAsset_font8_gif_size, gfx::AlphaSoftEdge3x3},
      {"font12", data::kAsset_font12_gif, data::kAsset_font12_gif_size, gfx::AlphaSoftEdge3x3},
      {"font16", data::kAsset_font16_gif, data::kAsset_font16_gif_size, gfx::AlphaColourKey},
      {"signature", data::kAsset_signature_gif, data::kAsset_signature_gif_size, gfx::AlphaSoftEdge3x3},
  };
  const std::string dir = testsupport::ScratchPath("intro_assets_export").string();
  std::filesystem::remove_all(dir);
  ASSERT_EQ(std::system((std::string(INTROTOOL_PATH) + " assets --out " + dir).c_str()), 0);
  for (const Picture& p : pictures) {
    if (p.size == 0) continue;
    SCOPED_TRACE(p.name);
    std::ifstream gif(dir + "/" + p.name + ".gif", std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(gif), {}),
              std::vector<uint8_t>(p.data, p.data + p.size));

    gfx::GifDecoder decoder;
    gfx::ImageTexture texture;
    std::vector<uint32_t> texels;
    ASSERT_EQ(texture.LoadPixels(decoder, p.data, p.size, p.mode, &texels), gfx::PictureError::None);
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir + "/" + p.name + ".png").c_str()));
    image.format = PNG_FORMAT_BGRA;  // A8R8G8B8 words in memory
    ASSERT_EQ(static_cast<int>(image.width), texture.width);
    ASSERT_EQ(static_cast<int>(image.height), texture.height);
    std::vector<uint32_t> png(texels.size());
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, png.data(), 0, nullptr));
    EXPECT_EQ(png, texels);
  }
}

}  // namespace
