// png_writer_zlib.cpp -- PNG files for the Windows introtool, which has no libpng: zlib deflates
// the rows and this file only frames them (signature, IHDR, one IDAT, IEND, each chunk with
// zlib's CRC-32). Same interface and pixels as the libpng writer of the Linux tools.
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "tools/common/file_io.h"
#include "tools/common/png_writer.h"

namespace tools {
namespace {

void PutBigEndian32(std::vector<unsigned char>* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<unsigned char>(value >> shift));
}

// Appends one chunk: length, type, data, CRC of type and data.
void PutChunk(std::vector<unsigned char>* out, const char type[4], const unsigned char* data, size_t size) {
  PutBigEndian32(out, static_cast<uint32_t>(size));
  const size_t typeAt = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data, data + size);
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), out->data() + typeAt, static_cast<uInt>(4 + size));
  PutBigEndian32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const uint32_t* pixels, int pitchPixels,
              bool keepAlpha) {
  if (width <= 0 || height <= 0) return false;
  const size_t channels = keepAlpha ? 4 : 3;
  const size_t rowBytes = 1 + static_cast<size_t>(width) * channels;  // filter byte 0 (none), then pixels
  std::vector<unsigned char> raw;
  raw.reserve(rowBytes * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * pitchPixels;
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = src[x];
      raw.push_back(static_cast<unsigned char>(p >> 16));
      raw.push_back(static_cast<unsigned char>(p >> 8));
      raw.push_back(static_cast<unsigned char>(p));
      if (keepAlpha) raw.push_back(static_cast<unsigned char>(p >> 24));
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    return false;
  }

  std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  PutBigEndian32(&header, static_cast<uint32_t>(width));
  PutBigEndian32(&header, static_cast<uint32_t>(height));
  // 8 bits a channel, RGB (2) or RGBA (6), deflate, adaptive filtering, no interlace.
  header.insert(header.end(), {8, static_cast<unsigned char>(keepAlpha ? 6 : 2), 0, 0, 0});
  PutChunk(&file, "IHDR", header.data(), header.size());
  PutChunk(&file, "IDAT", packed.data(), packedSize);
  PutChunk(&file, "IEND", nullptr, 0);

  return WriteFile(path, file);
}

}  // namespace tools
