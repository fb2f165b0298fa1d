// reductioncheck -- reduces a few pictures made here to 256 colours and compares each result's
// checksum with the pinned one: the Linux, Windows and WebAssembly builds must all agree, so the
// palette reduction gives the same bytes wherever a maker runs it. Exit status 1 on a difference.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "tools/common/palette_reduction.h"

namespace {

using Pixels = std::vector<uint8_t>;

uint8_t Byte(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

void Put(Pixels& rgba, int width, int x, int y, int r, int g, int b, int a) {
  uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  p[0] = Byte(r), p[1] = Byte(g), p[2] = Byte(b), p[3] = Byte(a);
}

// Every pixel its own blend of three ramps: far more than 256 colours, in smooth steps.
Pixels Gradient(int width, int height) {
  Pixels rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) Put(rgba, width, x, y, x, y * 2, (x + y) * 255 / (width + height), 255);
  }
  return rgba;
}

// Colours from a fixed pseudo-random sequence: no structure for the quantiser to lean on.
Pixels Noise(int width, int height) {
  Pixels rgba(static_cast<std::size_t>(width) * height * 4);
  uint32_t state = 12345;
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    rgba[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(state >> 24);
  }
  return rgba;
}

// Alpha rising across the picture from a fully clear corner: translucent entries in the palette.
Pixels Translucent(int width, int height) {
  Pixels rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int alpha = (x < 8 && y < 8) ? 0 : (x + y) * 255 / (width + height - 2);
      Put(rgba, width, x, y, x * 4, 255 - y * 4, 128, alpha);
    }
  }
  return rgba;
}

// 48 flat blocks: fewer colours than entries, so every colour should come through as it is.
Pixels FewColours(int width, int height) {
  Pixels rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) Put(rgba, width, x, y, x / 8 * 36, y / 8 * 50, (x / 8 ^ y / 8) * 30, 255);
  }
  return rgba;
}

// What makeart's import hands over for a logo: a painted oval on a clear background, every pixel
// either clear (all zero) or opaque. Integers only, so the picture itself is the same everywhere.
Pixels KeyedLogo(int width, int height) {
  Pixels rgba(static_cast<std::size_t>(width) * height * 4, 0);
  const int64_t rx = width * 9 / 20, ry = height * 9 / 20;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int64_t dx = x - width / 2, dy = y - height / 2;
      if (dx * dx * ry * ry + dy * dy * rx * rx >= rx * rx * ry * ry) continue;
      const int ripple = (x * 3) % 256;
      Put(rgba, width, x, y, ripple < 128 ? ripple * 2 : 511 - ripple * 2, y * 255 / height, x * 255 / width,
          255);
    }
  }
  return rgba;
}

struct Case {
  const char* name;
  int width, height;
  Pixels (*make)(int width, int height);
  uint32_t pinned;  // CRC-32 of the palette's RGBA bytes followed by the indices
};

const Case kCases[] = {
    {"gradient", 256, 128, Gradient, 0xbf201fcd},     {"noise", 96, 64, Noise, 0x55766e15},
    {"translucent", 64, 64, Translucent, 0x01fb252a}, {"few-colours", 64, 48, FewColours, 0x91bb9b11},
    {"keyed-logo", 448, 88, KeyedLogo, 0x9247f5f3},
};

uint32_t Crc32(uint32_t crc, const std::vector<uint8_t>& bytes) {
  return core::Crc32(crc, bytes.data(), bytes.size());
}

}  // namespace

int main() {
  int differ = 0;
  for (const Case& c : kCases) {
    tools::ReducedPicture reduced;
    std::string error;
    if (!tools::ReducePalette(c.width, c.height, c.make(c.width, c.height), &reduced, &error)) {
      std::printf("%-12s %s\n", c.name, error.c_str());
      ++differ;
      continue;
    }
    const uint32_t crc = Crc32(Crc32(0, reduced.palette), reduced.indices);
    const bool same = crc == c.pinned;
    std::printf("%-12s %3dx%-3d %3zu colours  crc %08x  %s\n", c.name, c.width, c.height,
                reduced.palette.size() / 4, crc, same ? "as pinned" : "DIFFERS");
    differ += same ? 0 : 1;
  }
  const int total = static_cast<int>(sizeof kCases / sizeof kCases[0]);
  if (differ) {
    std::printf("reductioncheck: %d of %d pictures differ from the pinned reduction\n", differ, total);
    return 1;
  }
  std::printf("reductioncheck: all %d pictures reduce as pinned\n", total);
  return 0;
}
