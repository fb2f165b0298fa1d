// gif_fuzz.cpp -- any bytes through the picture decoder and the alpha passes, with output
// buffers of exactly the size given so the sanitizers see any stray access.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/gif/gif_decoder.h"
#include "gfx/image_texture.h"

namespace {

// Larger pictures only cost time: the show's largest is 448x88.
constexpr size_t kMaxPixels = size_t{1} << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once: its tables are reused from one input to the next, as in the show.
  static gfx::GifDecoder gifDecoder;
  int width = 0, height = 0;
  if (!gifDecoder.ReadHeader(data, size, &width, &height)) return 0;
  const size_t pixelCount = static_cast<size_t>(width) * height;
  if (pixelCount == 0 || pixelCount > kMaxPixels) return 0;

  // Room for only part of the picture: the rest of the stream must be dropped.
  std::vector<uint32_t> part(pixelCount / 2);
  gifDecoder.Decode(data, size, part.data(), part.size());

  std::vector<uint32_t> decoded(pixelCount);
  if (!gifDecoder.Decode(data, size, decoded.data(), decoded.size())) return 0;

  // The screen descriptor's unused bytes choose the alpha mode and the row padding.
  gfx::ImageTexture picture;
  picture.width = width;
  picture.height = height;
  const int mode = static_cast<int>(data[11] % 8) - 1;  // -1..6: both ends lie outside the table
  const int pitch = width + data[12] % 4;
  std::vector<uint32_t> texels(static_cast<size_t>(pitch) * height);
  picture.FillTexels(decoded.data(), texels.data(), pitch, static_cast<gfx::AlphaMode>(mode));
  return 0;
}
