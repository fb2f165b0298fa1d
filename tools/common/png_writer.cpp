// png_writer.cpp -- PNG output through libpng.
#include "tools/common/png_writer.h"

#include <png.h>

#include <vector>

#include "tools/common/file_io.h"

namespace tools {
namespace {

// libpng writes into memory; the file is written whole, as every tool's file is.
void AppendToVector(png_structp png, png_bytep data, png_size_t size) {
  // The pointer is the one handed to png_set_write_fn, the file vector in WritePng, so libpng's
  // pieces land there in the order it emits them.
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + size);
}

// Nothing to flush: the bytes stay in memory until WriteFile.
void NoFlush(png_structp) {}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const uint32_t* pixels, int pitchPixels,
              bool keepAlpha) {
  std::vector<uint8_t> file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    // Covers both half-made cases; libpng accepts a null png or info here.
    png_destroy_write_struct(&png, &info);
    return false;
  }
  const int channels = keepAlpha ? 4 : 3;
  // Built before setjmp, so a jump back out of libpng does not skip its destructor.
  std::vector<png_byte> row(static_cast<size_t>(width) * channels);
  // No error handler was given, so libpng reports an error by jumping back here with a nonzero
  // value. WriteFile has not run yet, so the path is untouched.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &file, AppendToVector, NoFlush);
  png_set_IHDR(png, info, width, height, 8, keepAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * pitchPixels;
    png_byte* out = row.data();
    for (int x = 0; x < width; ++x) {
      // Shifts, not byte order in memory, pick the channels: 0x80FF4020 gives FF 40 20, then 80
      // when alpha is kept.
      const uint32_t p = src[x];
      *out++ = static_cast<png_byte>(p >> 16);
      *out++ = static_cast<png_byte>(p >> 8);
      *out++ = static_cast<png_byte>(p);
      if (keepAlpha) *out++ = static_cast<png_byte>(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return WriteFile(path, file);
}

}  // namespace tools
