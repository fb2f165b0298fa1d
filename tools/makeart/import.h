// import.h -- a maker's own PNG as the logo or the signature: quantised to one 256-entry
// palette, the transparent part turned into the key colour the show takes from the top-left
// pixel, written in the one GIF87a layout the show's decoder reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The pictures a maker may replace, with the size and alpha mode the show expects.
struct ImportTarget {
  const char* name;
  int width, height;
  int alphaMode;
};
const ImportTarget* FindImportTarget(const std::string& name);

// RGBA pixels (R, G, B, A bytes, rows from the top) into GIF87a bytes for `target`.
// Transparent pixels (alpha < 128) become the key; where there are none, the colour of the
// top-left pixel is the key, as in the show. Fails with a one-line reason (wrong size, a
// top-left pixel that is not the key, a quantiser failure).
bool ImportRgba(const ImportTarget& target, int width, int height, const std::vector<uint8_t>& rgba,
                std::vector<uint8_t>* gif, std::string* error);

// Reads a PNG file (any colour type libpng reads) as RGBA.
bool ReadPngRgba(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba,
                 std::string* error);

// Records in the manifest (one line per imported picture: NAME SOURCE CRC32 of the GIF) that
// `name` now comes from `source`; replaces an earlier line for the same picture.
bool RecordImport(const std::string& manifest, const std::string& name, const std::string& source,
                  const std::vector<uint8_t>& gif, std::string* error);

struct ManifestEntry {
  std::string name, source;
  uint32_t crc = 0;
};
// The manifest's entries; a missing manifest has none.
std::vector<ManifestEntry> ReadManifest(const std::string& path);

uint32_t Crc32(const std::vector<uint8_t>& bytes);

}  // namespace tools
