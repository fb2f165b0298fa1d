// pe_signature.h -- the code signature a signing tool appends to a Windows program: the PE
// certificate table, named by the security entry (index 4) of the optional header's data
// directories, whose address is a file offset, not a virtual one. A release pack sits before
// it when the program was patched, then signed, so whoever looks for the pack's trailer looks
// at the table's start instead of the file's end. Pure functions over the file's first bytes;
// every header value is checked against the bytes given before it is used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core {

// Enough of the file's start for the headers of any program we build (and most others).
constexpr size_t kPeHeadBytes = 4096;
// A signing tool pads the file with zeros to this alignment before it appends the table.
constexpr size_t kPeTableAlignment = 8;

struct PeSignature {
  // The certificate table: its file offset and size; it ends the file.
  uint64_t tableAt = 0, tableSize = 0;
  // Where the image's sections end in the file, or its symbols and their strings after them
  // (the padding never reaches below it).
  uint64_t imageEnd = 0;
  // File offsets of the optional header's CheckSum and of the security entry (8 bytes).
  size_t checksumAt = 0, entryAt = 0;
};

// True when `head` (the first `size` bytes of a file of `fileSize` bytes) holds a PE
// image's headers, its section table included, within its first kPeHeadBytes, whose security
// entry names a certificate table that starts after those headers and ends exactly at the
// file's end; the table in `out`. False for anything else, however damaged: not a PE, headers
// cut short, an entry of zero, a table elsewhere. Bytes past kPeHeadBytes are looked at only
// for the length of a symbol string table (so the kit, given the whole file, knows its end).
bool FindPeSignature(const uint8_t* head, size_t size, uint64_t fileSize, PeSignature* out);

// Where the file's content ends before the signature: the table's offset less the zero bytes
// the signing tool put before it (fewer than kPeTableAlignment, never into the image).
// `before` holds the `beforeSize` bytes that end at the table's offset (up to
// kPeTableAlignment - 1 are looked at; fewer given, fewer are skipped).
uint64_t SignedContentEnd(const PeSignature& signature, const uint8_t* before, size_t beforeSize);

// The PE checksum of a whole file of `size` bytes whose CheckSum field is at `checksumAt`
// (the field itself counts as zero): 16-bit words summed with their carries folded in, plus
// the file's length.
uint32_t PeChecksum(const uint8_t* bytes, size_t size, size_t checksumAt);

}  // namespace core
