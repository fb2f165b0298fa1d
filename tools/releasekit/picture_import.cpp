// picture_import.cpp -- a PNG or GIF in, through stb_image, the shared palette reduction and the
// GIF writer, the show's GIF87a out.
#include "tools/releasekit/picture_import.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gfx/image_texture.h"
#include "tools/common/gif_writer.h"
#include "tools/common/palette_reduction.h"

#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace tools {
namespace {

const ImportTarget kTargets[] = {
    {"logo", 448, 88, gfx::AlphaSoftEdge5x5}, {"signature", 40, 8, gfx::AlphaSoftEdge3x3},
    {"font8", 512, 8, gfx::AlphaSoftEdge3x3}, {"font12", 512, 12, gfx::AlphaSoftEdge3x3},
    {"font16", 640, 16, gfx::AlphaColourKey}, {"balls", 256, 64, gfx::AlphaSoftEdge5x5},
};

// Below this alpha a pixel of the maker's picture counts as background.
constexpr uint8_t kOpaqueFrom = 128;

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// A PNG's chunks each fit in the file, up to its end chunk. The decoder grows its buffer for the
// image data by what a chunk claims before reading it, so a few bytes claiming a gigabyte would
// make it ask for two; refused here, no chunk can claim more than the file holds.
bool PngChunksFit(const uint8_t* bytes, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) return true;
  size_t at = sizeof kSignature;
  while (size - at >= 12) {
    const size_t length = static_cast<size_t>(bytes[at]) << 24 | static_cast<size_t>(bytes[at + 1]) << 16 |
                          static_cast<size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    if (length > size - at - 12) return false;
    if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  return false;
}

// The GIF's palette and indices back to colours: the reduced picture as the show will see it.
void CompareColours(const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& gif, int count,
                    ImportReport* report) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* shown =
      stbi_load_from_memory(gif.data(), static_cast<int>(gif.size()), &width, &height, &channels, 4);
  if (!shown) return;
  double sum = 0;
  int opaque = 0;
  for (int i = 0; i < count && i < width * height; ++i) {
    const uint8_t* a = &rgba[static_cast<size_t>(i) * 4];
    if (a[3] < kOpaqueFrom) continue;
    const uint8_t* b = shown + static_cast<size_t>(i) * 4;
    int change = 0;
    for (int c = 0; c < 3; ++c) change = std::max(change, std::abs(a[c] - b[c]));
    report->largestChange = std::max(report->largestChange, change);
    sum += change;
    ++opaque;
  }
  report->meanChange = opaque ? sum / opaque : 0;
  stbi_image_free(shown);
}

}  // namespace

const ImportTarget* FindImportTarget(const std::string& name) {
  for (const ImportTarget& target : kTargets) {
    if (name == target.name) return &target;
  }
  return nullptr;
}

bool DecodePicture(const uint8_t* bytes, size_t size, int maxWidth, int maxHeight, int* width, int* height,
                   std::vector<uint8_t>* rgba, std::string* error) {
  int channels = 0;
  const int length = static_cast<int>(std::min<size_t>(size, 0x7FFFFFFF));
  if (!stbi_info_from_memory(bytes, length, width, height, &channels)) {
    const char* reason = stbi_failure_reason();
    *error = std::string("not a PNG or GIF picture") + (reason ? std::string(" (") + reason + ")" : "");
    return false;
  }
  if (*width > maxWidth || *height > maxHeight) {
    *error =
        "the picture is " + Size(*width, *height) + "; at most " + Size(maxWidth, maxHeight) + " is read";
    return false;
  }
  if (!PngChunksFit(bytes, size)) {
    *error = "the PNG is damaged (a chunk claims more bytes than the file holds, or it has no end)";
    return false;
  }
  stbi_uc* pixels = stbi_load_from_memory(bytes, length, width, height, &channels, 4);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    *error = std::string("the picture does not decode") + (reason ? std::string(" (") + reason + ")" : "");
    return false;
  }
  rgba->assign(pixels, pixels + static_cast<size_t>(*width) * *height * 4);
  stbi_image_free(pixels);
  return true;
}

bool ImportRgba(const ImportTarget& target, int width, int height, const std::vector<uint8_t>& rgba,
                std::vector<uint8_t>* gif, std::string* error) {
  if (width != target.width || height != target.height) {
    *error = "the picture is " + Size(width, height) + "; the " + target.name + " must be " +
             Size(target.width, target.height);
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(width) * height;
  std::vector<uint8_t> pixels = rgba;
  bool hasAlpha = false;
  for (std::size_t i = 0; i < count; ++i) hasAlpha |= pixels[i * 4 + 3] < kOpaqueFrom;
  // The show keys on the top-left pixel's colour: with transparency that pixel must be
  // background; without it, every pixel of that colour becomes background.
  uint8_t key[3] = {0, 0, 0};
  if (hasAlpha) {
    if (pixels[3] >= kOpaqueFrom) {
      *error =
          "the top-left pixel is opaque; the show takes its colour as the transparent key, so leave it clear";
      return false;
    }
  } else {
    std::memcpy(key, pixels.data(), 3);
    for (std::size_t i = 0; i < count; ++i) {
      if (std::memcmp(&pixels[i * 4], key, 3) == 0) pixels[i * 4 + 3] = 0;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (pixels[i * 4 + 3] < kOpaqueFrom) {
      std::memset(&pixels[i * 4], 0, 4);
    } else {
      pixels[i * 4 + 3] = 255;
    }
  }

  ReducedPicture reduced;
  if (!ReducePalette(width, height, pixels, &reduced, error)) return false;

  // Index 0 is the key; every transparent entry maps to it, opaque entries follow. An opaque
  // colour equal to the key would open a hole, so it moves one step of blue.
  uint8_t table[768] = {};
  std::memcpy(table, key, 3);
  int map[256] = {};
  int used = 1;
  for (std::size_t i = 0; i < reduced.palette.size() / 4; ++i) {
    const uint8_t* c = &reduced.palette[i * 4];
    if (c[3] < kOpaqueFrom) continue;
    if (used == 256) {
      *error = "the quantiser left no palette entry for the key colour";
      return false;
    }
    uint8_t rgb[3] = {c[0], c[1], c[2]};
    if (std::memcmp(rgb, key, 3) == 0) rgb[2] = static_cast<uint8_t>(rgb[2] ^ 1);
    std::memcpy(table + 3 * used, rgb, 3);
    map[i] = used++;
  }
  std::vector<uint8_t> indices(count);
  for (std::size_t i = 0; i < count; ++i) indices[i] = static_cast<uint8_t>(map[reduced.indices[i]]);
  *gif = EncodeGif87a(width, height, table, indices.data());
  if (gif->empty()) {
    *error = "the GIF writer failed";
    return false;
  }
  return true;
}

bool ImportPicture(const uint8_t* bytes, size_t size, const ImportTarget& target, std::vector<uint8_t>* gif,
                   ImportReport* report, std::string* error) {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // Anything larger than the slot is refused before it is decoded (a tiny file may claim a
  // huge picture).
  if (!DecodePicture(bytes, size, target.width, target.height, &width, &height, &rgba, error)) {
    if (width > target.width || height > target.height) {
      *error = "the picture is " + Size(width, height) + "; the " + target.name + " must be " +
               Size(target.width, target.height);
    }
    return false;
  }
  if (!ImportRgba(target, width, height, rgba, gif, error)) return false;
  *report = ImportReport();
  const int count = width * height;
  for (int i = 0; i < count; ++i) {
    const uint8_t alpha = rgba[static_cast<size_t>(i) * 4 + 3];
    report->partlyTransparent += alpha != 0 && alpha != 255;
  }
  CompareColours(rgba, *gif, count, report);
  return true;
}

}  // namespace tools
