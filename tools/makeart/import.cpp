// import.cpp -- the manifest of pictures imported from a maker's own files.
#include "tools/makeart/import.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "core/crc32.h"
#include "tools/common/file_io.h"

namespace tools {

// Keeps a small text manifest with one line per imported picture. RecordImport reads the whole
// list through ReadManifest, changes or appends one entry and writes everything back. The checksum
// is taken over the GIF bytes passed in, written as hexadecimal text and checked by ParseCrc on
// the next read.
uint32_t Crc32(const std::vector<uint8_t>& bytes) { return core::Crc32(0, bytes.data(), bytes.size()); }

namespace {

// Exactly eight hexadecimal digits, as RecordImport writes them.
bool ParseCrc(const std::string& text, uint32_t* crc) {
  if (text.size() != 8) return false;
  uint32_t value = 0;
  for (char c : text) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return false;
    // Each digit shifts the earlier ones up four bits, so "0000001f" gives 1, then 1 * 16 + 15 =
    // 31; eight digits exactly fill the 32 bits.
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  *crc = value;
  return true;
}

}  // namespace

bool ReadManifest(const std::string& path, std::vector<ManifestEntry>* entries, std::string* error) {
  entries->clear();
  std::error_code ignored;
  // Success with an empty list lets RecordImport create the manifest on the first import.
  if (!std::filesystem::exists(std::filesystem::u8path(path), ignored)) return true;
  std::string text;
  if (!ReadBoundedText(path, FileKind::kSource, &text, error)) return false;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // NAME, then SOURCE (a file name, spaces and all), then the CRC as the last word.
    const size_t nameEnd = line.find_first_of(" \t");
    const size_t lastEnd = line.find_last_not_of(" \t");
    // Without a blank in the line, find_last_of returns npos and the + 1 wraps to 0, which the
    // sourceEnd line tests for.
    const size_t crcStart = line.find_last_of(" \t", lastEnd) + 1;
    const size_t sourceStart = line.find_first_not_of(" \t", nameEnd);
    const size_t sourceEnd = crcStart == 0 ? 0 : line.find_last_not_of(" \t", crcStart - 1);
    ManifestEntry entry;
    // For "logo my pic.png 0012abcd", nameEnd is 4, sourceStart 5, sourceEnd 14 and crcStart 16,
    // so the source is "my pic.png". With only two words crcStart equals sourceStart and the line
    // is refused, as is one that begins with a blank.
    const bool fields = nameEnd != std::string::npos && nameEnd > 0 && crcStart > sourceStart &&
                        sourceEnd != std::string::npos && sourceEnd >= sourceStart;
    if (fields) {
      entry.name = line.substr(0, nameEnd);
      entry.source = line.substr(sourceStart, sourceEnd + 1 - sourceStart);
    }
    if (!fields || !ParseCrc(line.substr(crcStart, lastEnd + 1 - crcStart), &entry.crc)) {
      *error =
          path + ":" + std::to_string(number) + ": expected NAME SOURCE CRC-32 (eight hexadecimal digits)";
      // A bad line discards the entries before it too, so a failed read never yields a partial
      // list.
      entries->clear();
      return false;
    }
    entries->push_back(entry);
  }
  return true;
}

bool RecordImport(const std::string& manifest, const std::string& name, const std::string& source,
                  const std::vector<uint8_t>& gif, std::string* error) {
  std::vector<ManifestEntry> entries;
  // Stopping here leaves a manifest that cannot be parsed untouched instead of overwriting it.
  if (!ReadManifest(manifest, &entries, error)) return false;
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
    // Zero padding keeps the eight digits that ParseCrc demands, so 31 becomes "0000001f".
    std::snprintf(crc, sizeof crc, "%08x", entry.crc);
    out += entry.name + " " + entry.source + " " + crc + "\n";
  }
  return WriteFileReplacing(manifest, reinterpret_cast<const uint8_t*>(out.data()), out.size(), std::string(),
                            error);
}

}  // namespace tools
