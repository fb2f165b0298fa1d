// sound_output.h -- the sound-output seam: a looping buffer of 16-bit stereo sound whose play
// position can be read, written a region at a time, started and stopped. Backends: SDL2 audio
// (Linux), DirectSound (Windows), and none at all (headless: the show runs silent).
#pragma once

#include <cstdint>

#include "core/plain_types.h"
#include "platform/dx_types.h"

namespace dx {

constexpr HResult DS_OK = 0;
constexpr HResult DSERR_BUFFERLOST = static_cast<HResult>(0x88780096u);
constexpr HResult DSERR_INVALIDPARAM = static_cast<HResult>(0x80070057u);
constexpr HResult DSERR_NODRIVER = static_cast<HResult>(0x88780078u);
constexpr HResult DSERR_GENERIC = static_cast<HResult>(0x80004005u);
constexpr uint32_t DSSCL_EXCLUSIVE = 3;
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x10000;
constexpr uint32_t DSBPLAY_LOOPING = 1;
constexpr uint16_t WAVE_FORMAT_PCM = 1;

// WAVEFORMATEX.
struct WaveFormat {
  uint16_t wFormatTag;
  uint16_t nChannels;
  uint32_t nSamplesPerSec;
  uint32_t nAvgBytesPerSec;
  uint16_t nBlockAlign;
  uint16_t wBitsPerSample;
  uint16_t cbSize;
};

// DSBUFFERDESC without the 3D-algorithm field (20 bytes on the platform).
struct SoundBufferDesc {
  uint32_t dwSize;
  uint32_t dwFlags;
  uint32_t dwBufferBytes;
  uint32_t dwReserved;
  const WaveFormat* lpwfxFormat;
};

class SoundBuffer {
 public:
  // Primary buffer only: the output format (result may be ignored).
  virtual HResult SetFormat(const WaveFormat* format) = 0;
  // The play cursor as a byte offset into the buffer; write cursor may be null.
  virtual HResult GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) = 0;
  virtual HResult SetCurrentPosition(uint32_t position) = 0;
  // Starts playback; with DSBPLAY_LOOPING it wraps around until stopped.
  virtual HResult Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
  // A writable region at offset; DSERR_BUFFERLOST when the buffer must be restored first.
  virtual HResult Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* length1, void** region2,
                       uint32_t* length2, uint32_t flags) = 0;
  virtual HResult Restore() = 0;
  // Commits the regions Lock gave.
  virtual HResult Unlock(void* region1, uint32_t length1, void* region2, uint32_t length2) = 0;
  virtual HResult Stop() = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~SoundBuffer() = default;
};

class SoundDevice {
 public:
  virtual HResult SetCooperativeLevel(core::WindowHandle window, uint32_t level) = 0;
  // 0 and the buffer, or a failure.
  virtual HResult CreateSoundBuffer(const SoundBufferDesc* desc, SoundBuffer** buffer, void* outer) = 0;
  // Gives the device up; its buffers go with it.
  virtual uint32_t Release() = 0;

 protected:
  virtual ~SoundDevice() = default;
};

// The sound device factory (DirectSoundCreate).
class SoundSystem {
 public:
  // 0 and a device object for the default device; anything else means no sound.
  virtual HResult DirectSoundCreate(const void* deviceGuid, SoundDevice** device, void* outer) = 0;
  // Called on the thread that keeps this system's buffers filled: raises it to the highest
  // priority the platform grants (time-critical where it has one). False when it stays at
  // normal priority, which still works, with more risk of gaps under load.
  virtual bool RaiseFeedingThreadPriority() { return false; }

 protected:
  virtual ~SoundSystem() = default;
};

}  // namespace dx
