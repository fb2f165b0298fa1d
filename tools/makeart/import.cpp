// import.cpp -- the manifest of pictures imported from a maker's own files.
#include "tools/makeart/import.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/crc32.h"

namespace tools {

// Keeps a small text manifest by reading it whole, changing it in memory and writing it whole
// again. RecordImport gets the present entries from ReadManifest, updates or appends one with the
// checksum of its GIF, and rewrites the file.
uint32_t Crc32(const std::vector<uint8_t>& bytes) { return core::Crc32(0, bytes.data(), bytes.size()); }

std::vector<ManifestEntry> ReadManifest(const std::string& path) {
  std::vector<ManifestEntry> entries;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ManifestEntry entry;
    std::string crc;
    // A line with fewer than three fields is passed over, and the next rewrite then drops it.
    if (fields >> entry.name >> entry.source >> crc) {
      entry.crc = static_cast<uint32_t>(std::stoul(crc, nullptr, 16));
      entries.push_back(entry);
    }
  }
  return entries;
}

bool RecordImport(const std::string& manifest, const std::string& name, const std::string& source,
                  const std::vector<uint8_t>& gif, std::string* error) {
  // This read has to come before the file is opened below, since opening truncates it.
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
    // Eight hex digits with leading zeros, so 0x1a2b is stored as 00001a2b; ReadManifest parses it
    // back in base 16.
    std::snprintf(crc, sizeof crc, "%08x", entry.crc);
    out += entry.name + " " + entry.source + " " + crc + "\n";
  }
  std::ofstream file(manifest, std::ios::binary | std::ios::trunc);
  file << out;
  // Flushing here brings out a failed open or a failed write while it can still be reported.
  if (!file.flush()) {
    *error = "cannot write " + manifest;
    return false;
  }
  return true;
}

}  // namespace tools
