// png_writer.h -- PNG output through libpng.
#pragma once

#include <cstdint>
#include <string>

namespace tools {

// Writes pixels (A8R8G8B8 words, pitch in pixels) as an 8-bit RGB PNG (alpha dropped),
// or as RGBA when keepAlpha is set. False on failure.
bool WritePng(const std::string& path, int width, int height, const uint32_t* pixels, int pitchPixels,
              bool keepAlpha = false);

}  // namespace tools
