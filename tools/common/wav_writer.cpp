// wav_writer.cpp -- canonical 16-bit PCM WAV output.
#include "tools/common/wav_writer.h"

namespace tools {

namespace {

// Low byte first whatever the host's byte order; bits above the sixteenth are dropped.
void PutU16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

// Low half first, so 44100 (0x0000AC44) becomes 44 AC 00 00.
void PutU32(uint8_t* at, uint32_t value) {
  PutU16(at, value & 0xFFFF);
  PutU16(at + 2, value >> 16);
}

// Copies exactly four characters and no terminator, so the tag must have at least four.
void PutTag(uint8_t* at, const char* tag) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(tag[i]);
}

}  // namespace

void MakeWavHeader(uint8_t header[kWavHeaderSize], uint32_t frameCount, uint32_t channels,
                   uint32_t sampleRate) {
  const uint32_t blockAlign = channels * 2;
  const uint32_t dataBytes = frameCount * blockAlign;
  PutTag(header, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes, plus the
  // samples.
  PutU32(header + 4, 36 + dataBytes);
  PutTag(header + 8, "WAVE");
  PutTag(header + 12, "fmt ");
  PutU32(header + 16, 16);  // PCM format chunk size
  PutU16(header + 20, 1);   // PCM
  PutU16(header + 22, channels);
  PutU32(header + 24, sampleRate);
  // Bytes per second: 44100 Hz stereo has a blockAlign of 4, which gives 176400.
  PutU32(header + 28, sampleRate * blockAlign);
  PutU16(header + 32, blockAlign);
  PutU16(header + 34, 16);
  PutTag(header + 36, "data");
  PutU32(header + 40, dataBytes);
}

bool WavWriter::Open(const std::string& path, uint32_t frameCount, uint32_t channels, uint32_t sampleRate,
                     std::string* error) {
  path_ = path;
  samplesWritten_ = 0;
  if (!file_.Open(path, error)) return false;
  uint8_t header[kWavHeaderSize];
  MakeWavHeader(header, frameCount, channels, sampleRate);
  // Counts single samples, not frames, in the same unit as Append's count. Widened first so the
  // product cannot wrap at 32 bits.
  samplesExpected_ = uint64_t{frameCount} * channels;
  failed_ = !file_.Write(header, sizeof header);
  if (failed_) *error = "cannot write '" + path + "'";
  return !failed_;
}

bool WavWriter::Append(const int16_t* samples, uint32_t count) {
  if (failed_) return false;
  uint8_t bytes[4096];
  while (count > 0) {
    // The buffer holds 2048 samples, so a call with 5000 goes out as 2048, 2048 and 904.
    const uint32_t chunk = count < sizeof bytes / 2 ? count : sizeof bytes / 2;
    // The cast keeps the two's complement bits: -2 becomes FE FF.
    for (uint32_t i = 0; i < chunk; ++i) PutU16(bytes + 2 * i, static_cast<uint16_t>(samples[i]));
    if (!file_.Write(bytes, size_t{chunk} * 2)) {
      // The failure sticks: later Append calls return at once and Close refuses to commit.
      failed_ = true;
      return false;
    }
    samples += chunk;
    count -= chunk;
    samplesWritten_ += chunk;
  }
  return true;
}

bool WavWriter::Close(std::string* error) {
  // Too many samples are refused as well as too few, since the header's sizes were written before
  // the first sample came.
  if (failed_ || samplesWritten_ != samplesExpected_) {
    *error = "writing '" + path_ + "' failed";
    return false;
  }
  return file_.Commit(error);
}

}  // namespace tools
