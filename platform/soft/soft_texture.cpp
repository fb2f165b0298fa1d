// soft_texture.cpp -- texel storage and reference counting of the software device's textures, and the
// visible extents of their rows.
#include "platform/soft/soft_texture.h"

#include <atomic>
#include <cstddef>

namespace soft {
namespace {

// One counter for the whole process: a texture's version must differ from that of every other
// texture, even one a later device makes at the same address, or a kept triangle could be taken
// for one drawn from it.
uint64_t NextVersion() {
  static std::atomic<uint64_t> versions{0};
  return ++versions;
}

}  // namespace

SoftTexture::SoftTexture(int width, int height, const std::shared_ptr<PixelPool>& pool)
    : width_(width),
      height_(height),
      texels_(pool ? pool->Take(static_cast<std::size_t>(width) * height) : nullptr),
      rows_(static_cast<std::size_t>(height), RowExtent{width, -1}),
      version_(NextVersion()) {
  if (texels_ != nullptr) {
    pool_ = pool;
  } else {
    ownTexels_.assign(static_cast<std::size_t>(width) * height, 0u);
    texels_ = ownTexels_.data();
  }
}

SoftTexture* SoftTexture::Create(uint32_t width, uint32_t height, uint32_t format,
                                 const std::shared_ptr<PixelPool>& pool) {
  if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize ||
      format != dx::D3DFMT_A8R8G8B8) {
    return nullptr;
  }
  return new SoftTexture(static_cast<int>(width), static_cast<int>(height), pool);
}

dx::HResult SoftTexture::LockRect(uint32_t level, dx::LockedRect* locked, const void* rect, uint32_t) {
  // Only whole-surface locks of the one level exist.
  if (level != 0 || locked == nullptr || rect != nullptr) return dx::E_FAIL;
  locked->Pitch = width_ * static_cast<int32_t>(sizeof(uint32_t));
  locked->pBits = texels_;
  locked_ = true;
  version_ = NextVersion();
  return dx::S_OK;
}

// The texels are sampled straight from memory; only the rows' visible extents are brought up to date.
dx::HResult SoftTexture::UnlockRect(uint32_t level) {
  if (level != 0) return dx::E_FAIL;
  if (locked_) FindRowExtents(texels_, width_, height_, width_, rows_.data());
  locked_ = false;
  version_ = NextVersion();
  return dx::S_OK;
}

uint32_t SoftTexture::Release() {
  const uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

void FindRowExtents(const uint32_t* texels, int width, int height, int pitch, RowExtent* rows) {
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = texels + static_cast<ptrdiff_t>(y) * pitch;
    int first = 0, last = width - 1;
    while (first < width && (row[first] >> 24) == 0) ++first;
    while (last > first && (row[last] >> 24) == 0) --last;
    rows[y] = first < width ? RowExtent{first, last} : RowExtent{width, -1};
  }
}

}  // namespace soft
