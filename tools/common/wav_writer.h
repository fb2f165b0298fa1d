// wav_writer.h -- 16-bit PCM WAV files with the canonical 44-byte header, written as a stream of
// blocks whose total is known up front.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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
  ~WavWriter();

  // Creates the file and writes the header for frameCount frames. False on failure.
  bool Open(const std::string& path, uint32_t frameCount, uint32_t channels, uint32_t sampleRate);
  // Appends interleaved samples, little-endian. False on a write failure.
  bool Append(const int16_t* samples, uint32_t count);
  // Flushes and closes; false if anything failed or fewer samples came than the header promised.
  bool Close();

 private:
  std::FILE* file_ = nullptr;
  uint64_t samplesExpected_ = 0;
  uint64_t samplesWritten_ = 0;
  bool failed_ = false;
};

}  // namespace tools
