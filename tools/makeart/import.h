// import.h -- a maker's own PNG or GIF as the logo or the signature (tools/releasekit/picture_import.h
// does the picture; the release kit shares it), and the manifest that records the import.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/releasekit/picture_import.h"

namespace tools {

// Records in the manifest (one line per imported picture: NAME SOURCE CRC32 of the GIF) that
// `name` now comes from `source`; replaces an earlier line for the same picture.
bool RecordImport(const std::string& manifest, const std::string& name, const std::string& source,
                  const std::vector<uint8_t>& gif, std::string* error);

struct ManifestEntry {
  std::string name, source;
  uint32_t crc = 0;
};
// The manifest's entries in `entries`; a missing manifest has none. False with one line naming
// the file and line when it cannot be read or a line is not NAME SOURCE CRC-32.
bool ReadManifest(const std::string& path, std::vector<ManifestEntry>* entries, std::string* error);

uint32_t Crc32(const std::vector<uint8_t>& bytes);

}  // namespace tools
