// lcg_random.h -- the starfield's random numbers: the classic runtime-library linear
// congruential generator, kept here so the swarm is the same on every run and platform.
#pragma once

#include <cstdint>

namespace core {

class LcgRandom {
 public:
  // 0..32767; the state starts at 1, as an unseeded runtime generator does.
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
  }

  uint32_t state = 1;
};

}  // namespace core
