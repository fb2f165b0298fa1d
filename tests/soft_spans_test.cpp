// soft_spans_test.cpp -- the fast spans of the software device (several pixels a step, clamp-free
// interiors, skipped transparent texels, fills) against the portable one-pixel reference, bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/soft/pixel_scale.h"
#include "platform/soft/span_functions.h"

namespace {

class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ ^ (state_ >> 15);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  // Alphas of 0 and 255 are the ones the spans treat specially; give them weight.
  uint32_t Alpha() {
    const int pick = Below(4);
    return pick == 0 ? 0 : pick == 1 ? 255 : Next() & 0xFF;
  }
  uint32_t Colour() { return Alpha() << 24 | (Next() & 0xFFFFFF); }

 private:
  uint32_t state_;
};

int64_t Texels(double texels) { return static_cast<int64_t>(texels * 4294967296.0); }

struct SpanCase {
  soft::Sampling sampling;
  soft::Blending blending;
  bool gouraud;
};

TEST(SoftSpans, FastSpansMatchTheReferenceBitForBit) {
  const soft::Sampling samplings[] = {soft::Sampling::kDiffuseOnly, soft::Sampling::kPoint,
                                      soft::Sampling::kLinear};
  const soft::Blending blendings[] = {soft::Blending::kReplace, soft::Blending::kAlpha,
                                      soft::Blending::kAdditive};
  const int sizes[][2] = {{1, 1}, {2, 1}, {3, 2}, {17, 9}, {64, 16}, {5, 40}};
  Random random(12345);
  for (const soft::Sampling sampling : samplings) {
    for (const soft::Blending blending : blendings) {
      for (const bool gouraud : {false, true}) {
        const soft::SpanFunction fast = soft::SelectSpanFunction(sampling, blending, gouraud);
        const soft::SpanFunction reference = soft::SelectReferenceSpanFunction(sampling, blending, gouraud);
        for (int trial = 0; trial < 3000; ++trial) {
          const int* size = sizes[random.Below(6)];
          std::vector<uint32_t> texels(static_cast<size_t>(size[0]) * size[1]);
          // Mostly transparent pictures with opaque islands, like the show's glyphs and balls.
          for (uint32_t& texel : texels)
            texel = random.Below(3) == 0 ? random.Colour() : random.Next() & 0xFFFFFF;
          if (trial % 3 == 0) {  // transparent margins of varying width, whole transparent rows
            for (int y = 0; y < size[1]; ++y) {
              const int left = random.Below(size[0] + 1), right = random.Below(size[0] + 1);
              for (int x = 0; x < size[0]; ++x) {
                if (x < left || x > right) texels[y * size[0] + x] &= 0xFFFFFF;
              }
            }
          }
          // With the rows' visible extents (dt = 0 spans skip by them) and without.
          std::vector<soft::RowExtent> rows(size[1]);
          soft::FindRowExtents(texels.data(), size[0], size[1], size[0], rows.data());
          const soft::SpanTexture texture = {texels.data(), size[0], size[1], size[0],
                                             trial % 2 == 0 ? rows.data() : nullptr};
          soft::SpanAttributes start;
          // Starts a little outside to well inside; steps from minifying backwards to magnifying.
          start.s = Texels(random.Below(size[0] * 64 + 256) / 64.0 - 2.0) + random.Below(1 << 20);
          start.t = Texels(random.Below(size[1] * 64 + 256) / 64.0 - 2.0) + random.Below(1 << 20);
          const int stepKind = random.Below(3);
          start.ds = stepKind == 0 ? 0 : Texels((random.Below(4096) - 2048) / 1024.0) + random.Below(1 << 16);
          start.dt = stepKind == 1 ? 0 : Texels((random.Below(1024) - 512) / 1024.0) + random.Below(1 << 16);
          if (trial % 500 == 0) start.s = int64_t{1} << 61;  // beyond the range the interior search covers
          start.diffuse = random.Colour();
          for (int c = 0; c < 4; ++c) {
            start.colour[c] = static_cast<int64_t>(random.Below(300 << 16)) - (20 << 16);
            start.dcolour[c] = static_cast<int64_t>(random.Below(8 << 16)) - (4 << 16);
          }
          const int count = 1 + random.Below(trial % 10 == 0 ? 640 : 40);
          std::vector<uint32_t> expected(count + 2);
          for (uint32_t& pixel : expected) pixel = random.Colour();
          std::vector<uint32_t> actual = expected;
          // One pixel past the span on either side must stay as it was.
          reference(expected.data() + 1, count, texture, start);
          fast(actual.data() + 1, count, texture, start);
          ASSERT_EQ(actual, expected)
              << "sampling " << static_cast<int>(sampling) << " blending " << static_cast<int>(blending)
              << " gouraud " << gouraud << " trial " << trial;
        }
      }
    }
  }
}

TEST(SoftSpans, FillSetsExactlyItsPixels) {
  for (int offset = 0; offset < 4; ++offset) {
    for (int count : {0, 1, 3, 4, 5, 15, 16, 17, 33, 640}) {
      std::vector<uint32_t> pixels(700, 0x12345678u);
      soft::FillPixels(pixels.data() + offset, count, 0xFF000000u);
      for (int i = 0; i < 700; ++i) {
        const bool inside = i >= offset && i < offset + count;
        ASSERT_EQ(pixels[i], inside ? 0xFF000000u : 0x12345678u) << offset << " " << count << " " << i;
      }
    }
  }
}

TEST(SoftPixels, EnlargeWholeRepeatsEachPixelAndStaysInItsRect) {
  const int width = 7, height = 3, sourcePitch = 9;
  std::vector<uint32_t> source(sourcePitch * height);
  for (size_t i = 0; i < source.size(); ++i) source[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
  // Pitches and offsets both aligned (the streamed path for factor 2) and not.
  for (const int extra : {5, 10}) {
    const int offset = extra == 10 ? 4 : 2;
    for (int factor = 1; factor <= 3; ++factor) {
      const int targetPitch = width * factor + extra;
      std::vector<uint32_t> target(targetPitch * (height * factor + 1), 0xDEADBEEFu);
      soft::EnlargeWhole(source.data(), width, height, sourcePitch, target.data() + offset, targetPitch,
                         factor);
      for (int y = 0; y < height * factor + 1; ++y) {
        for (int x = 0; x < targetPitch; ++x) {
          const int sx = x - offset;
          const bool inside = sx >= 0 && sx < width * factor && y < height * factor;
          const uint32_t expected = inside ? source[(y / factor) * sourcePitch + sx / factor] : 0xDEADBEEFu;
          ASSERT_EQ(target[y * targetPitch + x], expected) << factor << " " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
