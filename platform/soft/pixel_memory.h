// pixel_memory.h -- zeroed pixel storage for the software device: its back buffer and textures.
#pragma once

#include <cstddef>
#include <cstdint>

namespace soft {

// A block of zeroed pixels, owned. On Linux a block of a megabyte or more is placed on 2 MB
// pages where the kernel offers them: a fresh 4 KB page costs a fault on its first write, and on
// a virtual machine that shadows page tables a second, host-side one as well, so the first clear
// of a 640x480 buffer on small pages costs more than a hundred frames' clears.
class PixelMemory {
 public:
  explicit PixelMemory(std::size_t count);  // throws std::bad_alloc
  ~PixelMemory();
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;

  uint32_t* get() const { return pixels_; }

 private:
  uint32_t* pixels_ = nullptr;
#if defined(__linux__)
  void* mapping_ = nullptr;  // the whole mapping when the pixels sit in one, else null
  std::size_t mappingBytes_ = 0;
#endif
};

// Zeroed pixel blocks handed out one after another from one PixelMemory and never given back: the
// back buffer and the textures made at start-up share its large page, so that their first writes
// cost no page faults. Held by the device and by each texture placed in it.
class PixelPool {
 public:
  explicit PixelPool(std::size_t count) : memory_(count), count_(count) {}  // throws std::bad_alloc

  // `count` zeroed pixels starting on a 64-byte line, or null when too few are left.
  uint32_t* Take(std::size_t count);

 private:
  PixelMemory memory_;
  std::size_t count_;
  std::size_t used_ = 0;
};

}  // namespace soft
