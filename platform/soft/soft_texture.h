// soft_texture.h -- a texture of the software device: one level of A8R8G8B8 texels in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render_device.h"
#include "platform/soft/pixel_memory.h"
#include "platform/soft/span_functions.h"

namespace soft {

// Starts with every texel zero; the contents persist until the texture is gone. The caller's reference
// and a device's binding each keep it alive, so releasing a bound texture is safe.
class SoftTexture final : public dx::RenderTexture {
 public:
  // Null when the size or format is not one the device can sample. The texels come from `pool`
  // while it has room, otherwise from the heap.
  static SoftTexture* Create(uint32_t width, uint32_t height, uint32_t format,
                             const std::shared_ptr<PixelPool>& pool = nullptr);

  dx::HResult LockRect(uint32_t level, dx::LockedRect* locked, const void* rect, uint32_t flags) override;
  dx::HResult UnlockRect(uint32_t level) override;
  uint32_t Release() override;

  // Taken by a device while the texture is bound.
  void AddRef() { ++references_; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Row pitch in texels.
  int Pitch() const { return width_; }
  const uint32_t* Texels() const { return texels_; }
  // Where each row's visible texels are, as of the last UnlockRect; null while locked.
  const RowExtent* RowExtents() const { return locked_ ? nullptr : rows_.data(); }
  // Changes whenever the texels may have: no two textures, nor two contents of one, share a version.
  uint64_t Version() const { return version_; }

 private:
  SoftTexture(int width, int height, const std::shared_ptr<PixelPool>& pool);
  ~SoftTexture() override = default;

  int width_;
  int height_;
  std::shared_ptr<PixelPool> pool_;  // set while the texels are in it
  std::vector<uint32_t> ownTexels_;  // the texels when no pool had room
  uint32_t* texels_;
  std::vector<RowExtent> rows_;
  bool locked_ = false;
  uint32_t references_ = 1;
  uint64_t version_;
};

// The largest texture side the device accepts.
constexpr uint32_t kMaxTextureSize = 4096;

// The extents of the `height` rows of `texels` into rows[0..height).
void FindRowExtents(const uint32_t* texels, int width, int height, int pitch, RowExtent* rows);

}  // namespace soft
