// pixel_memory.cpp -- zeroed pixel blocks, on 2 MB pages where the system has them.
#include "platform/soft/pixel_memory.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdlib>
#include <new>

namespace soft {
namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kLargeBlock = std::size_t{1} << 20;  // smaller blocks stay on the heap
#endif

}  // namespace

PixelMemory::PixelMemory(std::size_t count) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const std::size_t bytes = count * sizeof(uint32_t);
  if (bytes >= kLargeBlock) {
    // One large page more than needed, so that an aligned run of them fits; the ends are
    // unmapped again. Anonymous pages come zeroed.
    const std::size_t rounded = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    void* raw =
        mmap(nullptr, rounded + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw != MAP_FAILED) {
      const auto start = reinterpret_cast<uintptr_t>(raw);
      const uintptr_t aligned = (start + kLargePage - 1) & ~(uintptr_t{kLargePage} - 1);
      if (aligned > start) munmap(raw, aligned - start);
      const std::size_t tail = start + rounded + kLargePage - (aligned + rounded);
      if (tail > 0) munmap(reinterpret_cast<void*>(aligned + rounded), tail);
      mapping_ = reinterpret_cast<void*>(aligned);
      mappingBytes_ = rounded;
      // Both only hints: without them (an older kernel, large pages off) the block is plain
      // small pages, mapped as they are first written.
      madvise(mapping_, mappingBytes_, MADV_HUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
      madvise(mapping_, mappingBytes_, MADV_POPULATE_WRITE);
#endif
      pixels_ = static_cast<uint32_t*>(mapping_);
      return;
    }
  }
#endif
  pixels_ = static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
  if (pixels_ == nullptr) throw std::bad_alloc();
}

PixelMemory::~PixelMemory() {
#if defined(__linux__)
  if (mapping_ != nullptr) {
    munmap(mapping_, mappingBytes_);
    return;
  }
#endif
  std::free(pixels_);
}

uint32_t* PixelPool::Take(std::size_t count) {
  // The memory itself may start anywhere a uint32_t can (the heap's blocks are 16-byte aligned).
  constexpr uintptr_t kLine = 64;
  const uintptr_t next = reinterpret_cast<uintptr_t>(memory_.get() + used_);
  const std::size_t start = used_ + ((kLine - next % kLine) % kLine) / sizeof(uint32_t);
  if (start > count_ || count > count_ - start) return nullptr;
  used_ = start + count;
  return memory_.get() + start;
}

}  // namespace soft
