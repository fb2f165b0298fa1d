// image_texture.cpp -- picture textures: decode, create, key and soften in place.
#include "gfx/image_texture.h"

#include <memory>
#include <new>
#include <vector>

#include "gfx/gif/gif_decoder.h"

namespace gfx {

namespace {

uint32_t WithAlpha(uint32_t pixel, int alpha) {
  return static_cast<uint32_t>(alpha) << 24 | (pixel & 0xFFFFFFu);
}

int ShiftedAlpha(int alpha) { return static_cast<int>(static_cast<uint32_t>(alpha) << 24); }

int ColourSum(uint32_t pixel) {
  return static_cast<int>((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF));
}

// The soft edge of a keyed picture in place, in raster order, with running sums: a sum per column
// over the 2r + 1 rows around the current one, and along the row a sum of 2r + 1 of those. Each new
// alpha goes back into both sums, so a pixel sees its upper and left neighbours' new alpha and the
// rest's old, as a neighbourhood read straight from the picture would. Pixels outside count 0.
// The radius and divisor are constants, so the division per pixel is a multiplication.
template <int kRadius, int kDivisor>
void SoftenEdges(uint32_t* texels, int width, int height, int pitch) {
  std::vector<int> columns(static_cast<size_t>(width), 0);
  auto alphaAt = [&](int x, int y) {
    return static_cast<int>(texels[static_cast<size_t>(y) * pitch + x] >> 24);
  };
  for (int y = 0; y <= kRadius && y < height; ++y) {
    for (int x = 0; x < width; ++x) columns[x] += alphaAt(x, y);
  }
  for (int y = 0; y < height; ++y) {
    uint32_t* row = texels + static_cast<size_t>(y) * pitch;
    int window = 0;
    for (int x = 0; x <= kRadius && x < width; ++x) window += columns[x];
    for (int x = 0; x < width; ++x) {
      const int alpha = static_cast<int>(row[x] >> 24);
      if (alpha != 0) {  // keyed pixels stay transparent
        const int softened = (window - alpha) / kDivisor;
        row[x] = WithAlpha(row[x], softened);
        columns[x] += softened - alpha;
        window += softened - alpha;
      }
      if (x - kRadius >= 0) window -= columns[x - kRadius];
      if (x + kRadius + 1 < width) window += columns[x + kRadius + 1];
    }
    // Down one row: the top row leaves the column sums (with its new alpha), a new bottom row joins.
    for (int x = 0; x < width; ++x) {
      if (y - kRadius >= 0) columns[x] -= alphaAt(x, y - kRadius);
      if (y + kRadius + 1 < height) columns[x] += alphaAt(x, y + kRadius + 1);
    }
  }
}

std::unique_ptr<uint32_t[]> AllocatePixels(int width, int height) {
  return std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[static_cast<size_t>(width) * height]());
}

}  // namespace

const char* PictureErrorText(PictureError error) {
  switch (error) {
    case PictureError::None:
      return "no error";
    case PictureError::NoData:
      return "no picture data";
    case PictureError::NotGif:
      return "not a GIF picture";
    case PictureError::NoDevice:
      return "no render device";
    case PictureError::TextureNotMade:
      return "the texture could not be made";
    case PictureError::OutOfMemory:
      return "out of memory";
    case PictureError::DoesNotDecode:
      return "the image data does not decode";
    case PictureError::TextureNotLocked:
      return "the texture could not be locked";
  }
  return "unknown error";
}

PictureError ImageTexture::LoadFromGif(dx::RenderDevice* device, GifDecoder& decoder, const uint8_t* data,
                                       size_t size, AlphaMode mode) {
  if (!data) return PictureError::NoData;
  if (!decoder.ReadHeader(data, size, &width, &height)) return PictureError::NotGif;
  if (!device) return PictureError::NoDevice;
  if (device->CreateTexture(width, height, 1, 0, dx::D3DFMT_A8R8G8B8, dx::D3DPOOL_MANAGED, &texture) != 0)
    return PictureError::TextureNotMade;
  std::unique_ptr<uint32_t[]> decoded = AllocatePixels(width, height);
  if (!decoded) return PictureError::OutOfMemory;
  if (!decoder.Decode(data, size, decoded.get(), static_cast<size_t>(width) * height))
    return PictureError::DoesNotDecode;
  dx::LockedRect locked = {};
  if (texture->LockRect(0, &locked, nullptr, 0) < 0) return PictureError::TextureNotLocked;
  FillTexels(decoded.get(), static_cast<uint32_t*>(locked.pBits), locked.Pitch / 4, mode);
  texture->UnlockRect(0);
  return PictureError::None;
}

void ImageTexture::ReleaseTexture() {
  if (texture) texture->Release();
  texture = nullptr;
}

PictureError ImageTexture::LoadPixels(GifDecoder& decoder, const uint8_t* data, size_t size, AlphaMode mode,
                                      std::vector<uint32_t>* texels) {
  if (!data || !texels) return PictureError::NoData;
  if (!decoder.ReadHeader(data, size, &width, &height)) return PictureError::NotGif;
  std::unique_ptr<uint32_t[]> decoded = AllocatePixels(width, height);
  if (!decoded) return PictureError::OutOfMemory;
  if (!decoder.Decode(data, size, decoded.get(), static_cast<size_t>(width) * height))
    return PictureError::DoesNotDecode;
  texels->assign(static_cast<size_t>(width) * height, 0);  // what a new texture holds
  FillTexels(decoded.get(), texels->data(), width, mode);
  return PictureError::None;
}

void ImageTexture::FillTexels(const uint32_t* decoded, uint32_t* texels, int pitch, AlphaMode mode) const {
  if (mode < AlphaOpaque || mode > AlphaFromInverseLuminance || width <= 0 || height <= 0) return;
  const uint32_t key = decoded[0];
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = decoded + static_cast<size_t>(y) * width;
    uint32_t* row = texels + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) row[x] = (mode == AlphaOpaque || src[x] != key) ? src[x] : 0;
  }
  if (mode < AlphaSoftEdge3x3) return;
  // The sums divided by 8 and 24 rounded down: exactly what S * (1/2040 as a float) * 255 and
  // S * (1/6120 as a float) * 255, truncated, give for every reachable sum (AverageAlpha3x3 and
  // AverageAlpha5x5 pixel by pixel).
  if (mode == AlphaSoftEdge3x3) return SoftenEdges<1, 8>(texels, width, height, pitch);
  if (mode == AlphaSoftEdge5x5) return SoftenEdges<2, 24>(texels, width, height, pitch);

  // Every decoded pixel is opaque, so after keying only keyed pixels have alpha 0; those stay.
  // In place and in raster order: neighbours above and to the left already carry their new
  // alpha, which is what gives the edges their uneven softness.
  for (int y = 0; y < height; ++y) {
    uint32_t* row = texels + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = row[x];
      if ((pixel >> 24) == 0) continue;
      switch (mode) {
        case AlphaSoftEdge3x3:
          row[x] = WithAlpha(pixel, static_cast<uint32_t>(AverageAlpha3x3(texels, x, y, pitch)) >> 24);
          break;
        case AlphaSoftEdge5x5:
          row[x] = WithAlpha(pixel, static_cast<uint32_t>(AverageAlpha5x5(texels, x, y, pitch)) >> 24);
          break;
        case AlphaFromLuminance:
          row[x] =
              WithAlpha(pixel, static_cast<int>(static_cast<float>(ColourSum(pixel)) * 0.333333333333333f));
          break;
        default:  // AlphaFromInverseLuminance: black gives 254, sums of 764 and 765 give 0
          row[x] =
              WithAlpha(pixel, static_cast<int>(static_cast<float>(764 - ColourSum(pixel)) * 0.3333333334f));
          break;
      }
    }
  }
}

int ImageTexture::SampleAlpha(const uint32_t* pixels, int x, int y, int pitch) const {
  if (x < 0 || x >= width || y < 0 || y >= height) return 0;
  return static_cast<int>(pixels[static_cast<size_t>(y) * pitch + x] >> 24);
}

int ImageTexture::SumAlpha(const uint32_t* pixels, int x, int y, int pitch, int radius) const {
  int sum = 0;
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      if (dx != 0 || dy != 0) sum += SampleAlpha(pixels, x + dx, y + dy, pitch);
    }
  }
  return sum;
}

// The sums divided by 8 and 24 rounded down: exactly what S * (1/2040 as a float) * 255 and
// S * (1/6120 as a float) * 255, truncated, give for every reachable sum.
int ImageTexture::AverageAlpha3x3(const uint32_t* pixels, int x, int y, int pitch) const {
  return ShiftedAlpha(SumAlpha(pixels, x, y, pitch, 1) / 8);
}

int ImageTexture::AverageAlpha5x5(const uint32_t* pixels, int x, int y, int pitch) const {
  return ShiftedAlpha(SumAlpha(pixels, x, y, pitch, 2) / 24);
}

}  // namespace gfx
