// gif_writer.h -- writes GIF87a files in the one layout the show's decoder reads:
// header, logical screen, a 256-entry global colour table, one image descriptor at (0, 0)
// covering the screen, no extensions, minimum code size 8, a stream that starts with a
// clear code and sends one whenever the string table is full.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// palette: 256 entries of red, green, blue. indices: width*height colour indices, rows from
// the top. Returns the file's bytes (empty on failure).
std::vector<uint8_t> EncodeGif87a(int width, int height, const uint8_t palette[768], const uint8_t* indices);

}  // namespace tools
