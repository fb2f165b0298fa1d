// test_random.h -- a small seeded generator for the randomised device tests: the same cases on
// every run and every system.
#pragma once

#include <cstdint>

class TestRandom {
 public:
  explicit TestRandom(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ ^ (state_ >> 15);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  float Between(float low, float high) {
    return low + (high - low) * static_cast<float>(Below(1 << 16)) / 65536.0f;
  }
  // Alphas of 0 and 255 are the ones the device treats specially; give them weight.
  uint32_t Alpha() {
    const int pick = Below(4);
    return pick == 0 ? 0 : pick == 1 ? 255 : Next() & 0xFF;
  }
  uint32_t Colour() { return Alpha() << 24 | (Next() & 0xFFFFFF); }

 private:
  uint32_t state_;
};
