// preview.cpp -- alpha modes and preview compositing for the art generator.
#include "tools/makeart/preview.h"

#include <algorithm>

#include "gfx/gif/gif_decoder.h"
#include "gfx/image_texture.h"
#include "tools/common/png_writer.h"

namespace tools {

namespace {

// Turns palette pictures into ARGB images, composites them and writes them out. LoadAsShow goes
// through the show's decoder and texture loader, while OpaqueColours reads the palette directly
// and ignores alpha modes. DrawScaled samples and blends, using Round255 to divide a product of
// two byte values by 255 with rounding, in integers only: 255 * 255 gives 255 again.
int Round255(int x) {
  const int t = x + 128;
  return (t + (t >> 8)) >> 8;
}

}  // namespace

ArgbImage OpaqueColours(const IndexedPicture& picture) {
  ArgbImage image(picture.width, picture.height, 0);
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = 0xFF000000u | picture.Colour(picture.indices[i]);
  return image;
}

ArgbImage LoadAsShow(const std::vector<uint8_t>& gif, int mode) {
  gfx::GifDecoder decoder;
  gfx::ImageTexture texture;
  ArgbImage image;
  if (texture.LoadPixels(decoder, gif.data(), gif.size(), static_cast<gfx::AlphaMode>(mode), &image.pixels) !=
      gfx::PictureError::None)
    return ArgbImage();
  image.width = texture.width;
  image.height = texture.height;
  return image;
}

ArgbImage Enlarge(const ArgbImage& image, int factor) {
  ArgbImage out(image.width * factor, image.height * factor, 0);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) out.At(x, y) = image.At(x / factor, y / factor);
  }
  return out;
}

void DrawScaled(ArgbImage& target, const ArgbImage& texture, int srcX, int srcY, int srcW, int srcH, int dstX,
                int dstY, int dstW, int dstH, uint32_t rgb, int alpha, bool additive) {
  const int tint[3] = {static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                       static_cast<int>(rgb & 0xFF)};
  for (int j = 0; j < dstH; ++j) {
    const int ty = dstY + j;
    // Clipped pixels are skipped without shifting the source position, so the visible part stays
    // aligned.
    if (ty < 0 || ty >= target.height) continue;
    // Maps pixel centres to pixel centres. Stretching 8 rows to 16 puts the first two samples at
    // -0.25 and 0.25.
    const float t = srcY + (j + 0.5f) * srcH / dstH - 0.5f;
    for (int i = 0; i < dstW; ++i) {
      const int tx = dstX + i;
      if (tx < 0 || tx >= target.width) continue;
      const float s = srcX + (i + 0.5f) * srcW / dstW - 0.5f;
      // A cast truncates towards zero, so negatives are lowered by one first: -0.25 gives -1 with
      // a fraction of 0.75.
      const int s0 = static_cast<int>(s < 0 ? s - 1 : s), t0 = static_cast<int>(t < 0 ? t - 1 : t);
      const float fs = s - s0, ft = t - t0;
      float acc[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        // The clamp is to the whole texture, so at a cell's edge an enlarged sample can include
        // the neighbouring cell.
        const int sx = std::clamp(s0 + (k & 1), 0, texture.width - 1);
        const int sy = std::clamp(t0 + (k >> 1), 0, texture.height - 1);
        const float w = ((k & 1) ? fs : 1 - fs) * ((k >> 1) ? ft : 1 - ft);
        const uint32_t p = texture.At(sx, sy);
        for (int c = 0; c < 4; ++c) acc[c] += w * static_cast<float>((p >> (24 - 8 * c)) & 0xFF);
      }
      const int a = Round255(static_cast<int>(acc[0] + 0.5f) * alpha);
      uint32_t& d = target.At(tx, ty);
      uint32_t result = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const int src = Round255(static_cast<int>(acc[c + 1] + 0.5f) * tint[c]);
        const int dst = static_cast<int>((d >> (16 - 8 * c)) & 0xFF);
        // Adding saturates at 255, while ordinary blending uses weights that sum to 255. Either
        // way the target pixel ends up opaque.
        const int v = additive ? std::min(255, dst + Round255(src * a)) : Round255(src * a + dst * (255 - a));
        result |= static_cast<uint32_t>(v) << (16 - 8 * c);
      }
      d = result;
    }
  }
}

bool WritePreview(const std::string& path, const ArgbImage& image) {
  return WritePng(path, image.width, image.height, image.pixels.data(), image.width);
}

}  // namespace tools
