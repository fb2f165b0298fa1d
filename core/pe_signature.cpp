// pe_signature.cpp -- the PE headers read as far as the security entry and the section table,
// each field only after the bytes it takes are known to be there.
#include "core/pe_signature.h"

#include <algorithm>
#include <cstring>

#include "core/release_trailer.h"

namespace core {
namespace {

uint32_t ReadU16Le(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

// The MS-DOS header's pointer to the PE signature.
constexpr size_t kNewHeaderPointer = 0x3c;
constexpr size_t kCoffHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kSymbolSize = 18;
constexpr size_t kSecurityEntry = 4;
constexpr size_t kDirectoryEntrySize = 8;
// The optional header's magic of PE32 and PE32+, where each has its directory count (the
// directories follow it), and where both have the checksum.
constexpr uint32_t kPe32Magic = 0x10b, kPe32PlusMagic = 0x20b;
constexpr size_t kPe32CountAt = 92, kPe32PlusCountAt = 108;
constexpr size_t kChecksumField = 64;

}  // namespace

bool FindPeSignature(const uint8_t* head, size_t size, uint64_t fileSize, PeSignature* out) {
  const size_t headSize = std::min(size, kPeHeadBytes);
  if (headSize < kNewHeaderPointer + 4 || head[0] != 'M' || head[1] != 'Z') return false;
  const size_t peAt = ReadU32Le(head + kNewHeaderPointer);
  if (peAt > headSize || headSize - peAt < 4 + kCoffHeaderSize || std::memcmp(head + peAt, "PE\0\0", 4) != 0)
    return false;
  const uint8_t* coff = head + peAt + 4;
  const size_t sections = ReadU16Le(coff + 2);
  const size_t optionalSize = ReadU16Le(coff + 16);
  const size_t optionalAt = peAt + 4 + kCoffHeaderSize;
  if (optionalSize < 2 || optionalSize > headSize - optionalAt) return false;
  const uint8_t* optional = head + optionalAt;
  const uint32_t magic = ReadU16Le(optional);
  if (magic != kPe32Magic && magic != kPe32PlusMagic) return false;
  const size_t countAt = magic == kPe32Magic ? kPe32CountAt : kPe32PlusCountAt;
  const size_t directoriesAt = countAt + 4;
  const size_t entryEnd = directoriesAt + (kSecurityEntry + 1) * kDirectoryEntrySize;
  if (optionalSize < entryEnd || ReadU32Le(optional + countAt) <= kSecurityEntry) return false;
  const size_t entryAt = optionalAt + directoriesAt + kSecurityEntry * kDirectoryEntrySize;
  const uint64_t tableAt = ReadU32Le(head + entryAt), tableSize = ReadU32Le(head + entryAt + 4);
  const size_t sectionTableAt = optionalAt + optionalSize;
  if (sections > (headSize - sectionTableAt) / kSectionHeaderSize) return false;
  const size_t headersEnd = sectionTableAt + sections * kSectionHeaderSize;
  if (tableSize == 0 || tableAt < headersEnd || tableAt + tableSize != fileSize) return false;
  uint64_t imageEnd = headersEnd;
  for (size_t i = 0; i < sections; ++i) {
    const uint8_t* section = head + sectionTableAt + i * kSectionHeaderSize;
    imageEnd = std::max<uint64_t>(imageEnd, uint64_t{ReadU32Le(section + 20)} + ReadU32Le(section + 16));
  }
  // A program that keeps its symbols ends in their string table, whose last byte is a zero: not
  // padding. The table's length is its first field, known when the bytes given reach it.
  const uint64_t symbolsAt = ReadU32Le(coff + 8);
  if (symbolsAt != 0) {
    const uint64_t stringsAt = symbolsAt + uint64_t{kSymbolSize} * ReadU32Le(coff + 12);
    imageEnd = std::max(imageEnd, stringsAt);
    if (stringsAt <= fileSize && stringsAt + 4 <= size)
      imageEnd = std::max<uint64_t>(imageEnd, stringsAt + ReadU32Le(head + stringsAt));
  }
  out->tableAt = tableAt;
  out->tableSize = tableSize;
  out->imageEnd = imageEnd;
  out->checksumAt = optionalAt + kChecksumField;
  out->entryAt = entryAt;
  return true;
}

uint64_t SignedContentEnd(const PeSignature& signature, const uint8_t* before, size_t beforeSize) {
  const uint64_t tableAt = signature.tableAt;
  const uint64_t floor = std::min(
      tableAt,
      std::max<uint64_t>(signature.imageEnd, tableAt - std::min<uint64_t>(tableAt, kPeTableAlignment - 1)));
  const size_t looked = std::min(beforeSize, kPeTableAlignment - 1);
  uint64_t end = tableAt;
  while (end > floor && tableAt - end < looked && before[beforeSize - 1 - (tableAt - end)] == 0) --end;
  return end;
}

uint32_t PeChecksum(const uint8_t* bytes, size_t size, size_t checksumAt) {
  const auto byte = [&](size_t i) -> uint32_t {
    return i >= size || (i >= checksumAt && i - checksumAt < 4) ? 0 : bytes[i];
  };
  uint32_t sum = 0;
  for (size_t i = 0; i < size; i += 2) {
    sum += byte(i) | byte(i + 1) << 8;
    sum = (sum & 0xffff) + (sum >> 16);
  }
  return static_cast<uint32_t>(sum + size);
}

}  // namespace core
