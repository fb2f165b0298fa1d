// import.cpp -- PNG in, quantised GIF87a out, through the shared palette reduction and GIF writer.
#include "tools/makeart/import.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "gfx/image_texture.h"
#include "tools/common/gif_writer.h"
#include "tools/common/palette_reduction.h"

namespace tools {
namespace {

const ImportTarget kTargets[] = {
    {"logo", 448, 88, gfx::AlphaSoftEdge5x5},
    {"signature", 40, 8, gfx::AlphaSoftEdge3x3},
};

// Below this alpha a pixel of the maker's picture counts as background.
constexpr uint8_t kOpaqueFrom = 128;

}  // namespace

const ImportTarget* FindImportTarget(const std::string& name) {
  for (const ImportTarget& target : kTargets) {
    if (name == target.name) return &target;
  }
  return nullptr;
}

bool ImportRgba(const ImportTarget& target, int width, int height, const std::vector<uint8_t>& rgba,
                std::vector<uint8_t>* gif, std::string* error) {
  if (width != target.width || height != target.height) {
    *error = "the picture is " + std::to_string(width) + "x" + std::to_string(height) + "; the " +
             target.name + " must be " + std::to_string(target.width) + "x" + std::to_string(target.height);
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

bool ReadPngRgba(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba,
                 std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    *error = "cannot read " + path + " as a PNG: " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  rgba->assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
    *error = "cannot read " + path + " as a PNG: " + image.message;
    png_image_free(&image);
    return false;
  }
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return true;
}

uint32_t Crc32(const std::vector<uint8_t>& bytes) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

std::vector<ManifestEntry> ReadManifest(const std::string& path) {
  std::vector<ManifestEntry> entries;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ManifestEntry entry;
    std::string crc;
    if (fields >> entry.name >> entry.source >> crc) {
      entry.crc = static_cast<uint32_t>(std::stoul(crc, nullptr, 16));
      entries.push_back(entry);
    }
  }
  return entries;
}

bool RecordImport(const std::string& manifest, const std::string& name, const std::string& source,
                  const std::vector<uint8_t>& gif, std::string* error) {
  std::vector<ManifestEntry> entries = ReadManifest(manifest);
  std::string out =
      "# Pictures in data/assets imported from a maker's PNG by `makeart import` instead of generated\n"
      "# from the designs here; makeart leaves them alone. NAME SOURCE CRC-32 of the GIF.\n";
  bool replaced = false;
  char crc[16];
  for (ManifestEntry& entry : entries) {
    if (entry.name == name) {
      entry.source = source;
      entry.crc = Crc32(gif);
      replaced = true;
    }
  }
  if (!replaced) entries.push_back({name, source, Crc32(gif)});
  for (const ManifestEntry& entry : entries) {
    std::snprintf(crc, sizeof crc, "%08x", entry.crc);
    out += entry.name + " " + entry.source + " " + crc + "\n";
  }
  std::ofstream file(manifest, std::ios::binary | std::ios::trunc);
  file << out;
  if (!file.flush()) {
    *error = "cannot write " + manifest;
    return false;
  }
  return true;
}

}  // namespace tools
