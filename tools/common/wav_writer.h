// wav_writer.h -- 16-bit PCM WAV files with the canonical 44-byte header, written as a stream of
// blocks whose total is known up front.
#pragma once

#include <cstdint>
#include <string>

#include "tools/common/file_io.h"

namespace tools {

constexpr uint32_t kWavHeaderSize = 44;

// The canonical header of a 16-bit PCM file holding frameCount frames, little-endian.
void MakeWavHeader(uint8_t header[kWavHeaderSize], uint32_t frameCount, uint32_t channels,
                   uint32_t sampleRate);

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Starts the file (a ReplacingFile: `path` changes only on Close) and writes the header for
  // frameCount frames. False with a one-line reason.
  bool Open(const std::string& path, uint32_t frameCount, uint32_t channels, uint32_t sampleRate,
            std::string* error);
  // Appends interleaved samples, little-endian. False on a write failure.
  bool Append(const int16_t* samples, uint32_t count);
  // Puts the whole file in place of `path`; false with a one-line reason, `path` untouched, if
  // anything failed or fewer samples came than the header promised.
  bool Close(std::string* error);

 private:
  ReplacingFile file_;
  std::string path_;
  uint64_t samplesExpected_ = 0;
  uint64_t samplesWritten_ = 0;
  bool failed_ = false;
};

}  // namespace tools
