// dsound_system.cpp -- the DirectSound adapters: our records become the real DSBUFFERDESC and
// WAVEFORMATEX, field by field, and every call goes through with its arguments.
#include "platform/win32/dsound_system.h"

#include <vector>

#include "platform/threads/thread_priority.h"

// clang-format off
#include <windows.h>
#include <mmreg.h>
#include <dsound.h>
// clang-format on

namespace win32 {
namespace {

class DirectSoundBuffer final : public dx::SoundBuffer {
 public:
  explicit DirectSoundBuffer(IDirectSoundBuffer* buffer) : buffer_(buffer) {}
  ~DirectSoundBuffer() override = default;

  dx::HResult SetFormat(const dx::WaveFormat* format) override {
    const WAVEFORMATEX real = ToWaveFormatEx(*format);
    return buffer_->SetFormat(&real);
  }
  dx::HResult GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) override {
    DWORD play = 0, write = 0;
    const HRESULT result =
        buffer_->GetCurrentPosition(playCursor ? &play : nullptr, writeCursor ? &write : nullptr);
    if (playCursor) *playCursor = play;
    if (writeCursor) *writeCursor = write;
    return result;
  }
  dx::HResult SetCurrentPosition(uint32_t position) override { return buffer_->SetCurrentPosition(position); }
  dx::HResult Play(uint32_t reserved, uint32_t priority, uint32_t flags) override {
    return buffer_->Play(reserved, priority, flags);
  }
  dx::HResult Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* length1, void** region2,
                   uint32_t* length2, uint32_t flags) override {
    DWORD real1 = 0, real2 = 0;
    const HRESULT result = buffer_->Lock(offset, bytes, region1, &real1, region2, &real2, flags);
    *length1 = real1;
    *length2 = real2;
    return result;
  }
  dx::HResult Restore() override { return buffer_->Restore(); }
  dx::HResult Unlock(void* region1, uint32_t length1, void* region2, uint32_t length2) override {
    return buffer_->Unlock(region1, length1, region2, length2);
  }
  dx::HResult Stop() override { return buffer_->Stop(); }
  // The wrapper stays with its device (which frees it); the real buffer goes now, once.
  uint32_t Release() override {
    if (!buffer_) return 0;
    const ULONG left = buffer_->Release();
    buffer_ = nullptr;
    return left;
  }

  static WAVEFORMATEX ToWaveFormatEx(const dx::WaveFormat& format) {
    WAVEFORMATEX real = {};
    real.wFormatTag = format.wFormatTag;
    real.nChannels = format.nChannels;
    real.nSamplesPerSec = format.nSamplesPerSec;
    real.nAvgBytesPerSec = format.nAvgBytesPerSec;
    real.nBlockAlign = format.nBlockAlign;
    real.wBitsPerSample = format.wBitsPerSample;
    real.cbSize = format.cbSize;
    return real;
  }

 private:
  IDirectSoundBuffer* buffer_;
};

class DirectSoundDevice final : public dx::SoundDevice {
 public:
  explicit DirectSoundDevice(IDirectSound* device) : device_(device) {}

  dx::HResult SetCooperativeLevel(core::WindowHandle window, uint32_t level) override {
    return device_->SetCooperativeLevel(static_cast<HWND>(window), level);
  }
  dx::HResult CreateSoundBuffer(const dx::SoundBufferDesc* desc, dx::SoundBuffer** buffer,
                                void* outer) override {
    // The descriptor form without the 3D-algorithm field: 20 bytes in a 32-bit program,
    // 24 in a 64-bit one, where its format pointer is wider.
    DSBUFFERDESC1 real = {};
    real.dwSize = sizeof(real);
    real.dwFlags = desc->dwFlags;
    real.dwBufferBytes = desc->dwBufferBytes;
    real.dwReserved = desc->dwReserved;
    WAVEFORMATEX format;
    if (desc->lpwfxFormat) {
      format = DirectSoundBuffer::ToWaveFormatEx(*desc->lpwfxFormat);
      real.lpwfxFormat = &format;
    }
    IDirectSoundBuffer* created = nullptr;
    const HRESULT result = device_->CreateSoundBuffer(reinterpret_cast<const DSBUFFERDESC*>(&real), &created,
                                                      static_cast<IUnknown*>(outer));
    if (FAILED(result) || !created) {
      *buffer = nullptr;
      return FAILED(result) ? result : E_FAIL;
    }
    buffers_.push_back(new DirectSoundBuffer(created));
    *buffer = buffers_.back();
    return result;
  }
  uint32_t Release() override {
    // The seam gives the buffers up with their device. Each buffer holds a reference of its
    // own that DirectSound does not drop for us, so they go first, then the device.
    for (DirectSoundBuffer* buffer : buffers_) buffer->Release();
    const ULONG left = device_->Release();
    for (DirectSoundBuffer* buffer : buffers_) delete buffer;
    delete this;
    return left;
  }

 private:
  ~DirectSoundDevice() override = default;

  IDirectSound* device_;
  std::vector<DirectSoundBuffer*> buffers_;
};

class DirectSoundFactory final : public dx::SoundSystem {
 public:
  dx::HResult DirectSoundCreate(const void* deviceGuid, dx::SoundDevice** device, void* outer) override {
    IDirectSound* created = nullptr;
    const HRESULT result =
        ::DirectSoundCreate(static_cast<LPCGUID>(deviceGuid), &created, static_cast<IUnknown*>(outer));
    *device = (SUCCEEDED(result) && created) ? new DirectSoundDevice(created) : nullptr;
    return result;
  }
  bool RaiseFeedingThreadPriority() override { return threads::RaiseCurrentThreadPriority(); }
};

}  // namespace

dx::SoundSystem* DirectSoundSystem() {
  // Holds nothing of any one show: a single factory serves every show of the process.
  static DirectSoundFactory factory;
  return &factory;
}

}  // namespace win32
