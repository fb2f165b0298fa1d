// crc32.h -- the CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320), table-driven, for the
// release pack's checksum and the tools' traces; the show links no compression library for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core {

// The CRC of `size` bytes continued from `crc` (0 to start), as zlib's crc32(crc, data, size).
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace core
