// sdl_sound.cpp -- the looping sound buffer played by an SDL2 audio device.
#include "platform/sdl/sdl_sound.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace sdl {
namespace {

// The buffer the program writes and the audio callback plays, wrapping around. The callback
// runs on SDL's audio thread; Lock/Unlock hold the device lock, so a refill never overlaps
// the callback, and the play position is atomic for GetCurrentPosition.
class SdlSoundBuffer final : public dx::SoundBuffer {
 public:
  explicit SdlSoundBuffer(uint32_t bytes) : data_(bytes, 0) {}

  bool Open() {
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlSoundBuffer::Callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    return device_ != 0;
  }
  void Close() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

  dx::HResult SetFormat(const dx::WaveFormat*) override { return 0; }
  dx::HResult GetCurrentPosition(uint32_t* play, uint32_t* write) override {
    const uint32_t position = position_.load();
    if (play) *play = position;
    if (write) *write = position;
    return 0;
  }
  dx::HResult SetCurrentPosition(uint32_t position) override {
    position_.store(position % static_cast<uint32_t>(data_.size()) & ~3u);
    return 0;
  }
  dx::HResult Play(uint32_t, uint32_t, uint32_t) override {
    SDL_PauseAudioDevice(device_, 0);
    return 0;
  }
  dx::HResult Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* length1, void** region2,
                   uint32_t* length2, uint32_t) override {
    if (offset >= data_.size() || bytes > data_.size() - offset) return static_cast<dx::HResult>(0x80070057u);
    SDL_LockAudioDevice(device_);
    *region1 = data_.data() + offset;
    *length1 = bytes;
    if (region2) *region2 = nullptr;
    if (length2) *length2 = 0;
    return 0;
  }
  dx::HResult Restore() override { return 0; }
  dx::HResult Unlock(void*, uint32_t, void*, uint32_t) override {
    SDL_UnlockAudioDevice(device_);
    return 0;
  }
  dx::HResult Stop() override {
    SDL_PauseAudioDevice(device_, 1);
    return 0;
  }
  uint32_t Release() override { return 0; }

 private:
  static void Callback(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<SdlSoundBuffer*>(userdata);
    const uint32_t size = static_cast<uint32_t>(self->data_.size());
    uint32_t position = self->position_.load();
    while (length > 0) {
      const uint32_t chunk = std::min<uint32_t>(static_cast<uint32_t>(length), size - position);
      std::memcpy(stream, self->data_.data() + position, chunk);
      stream += chunk;
      length -= static_cast<int>(chunk);
      position = (position + chunk) % size;
    }
    self->position_.store(position);
  }

  std::vector<uint8_t> data_;
  std::atomic<uint32_t> position_{0};
  SDL_AudioDeviceID device_ = 0;
};

// Only carries the output format; SDL mixes nothing of its own.
class PrimaryBuffer final : public dx::SoundBuffer {
 public:
  dx::HResult SetFormat(const dx::WaveFormat*) override { return 0; }
  dx::HResult GetCurrentPosition(uint32_t* play, uint32_t* write) override {
    if (play) *play = 0;
    if (write) *write = 0;
    return 0;
  }
  dx::HResult SetCurrentPosition(uint32_t) override { return 0; }
  dx::HResult Play(uint32_t, uint32_t, uint32_t) override { return 0; }
  dx::HResult Lock(uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*, uint32_t) override {
    return static_cast<dx::HResult>(0x80004005u);
  }
  dx::HResult Restore() override { return 0; }
  dx::HResult Unlock(void*, uint32_t, void*, uint32_t) override { return 0; }
  dx::HResult Stop() override { return 0; }
  uint32_t Release() override { return 0; }
};

class SdlSoundDevice final : public dx::SoundDevice {
 public:
  ~SdlSoundDevice() override {
    if (secondary_) {
      secondary_->Close();
      delete secondary_;
    }
  }
  dx::HResult SetCooperativeLevel(dx::WindowHandle, uint32_t) override { return 0; }
  dx::HResult CreateSoundBuffer(const dx::SoundBufferDesc* desc, dx::SoundBuffer** buffer, void*) override {
    if (desc->dwFlags & dx::DSBCAPS_PRIMARYBUFFER) {
      *buffer = &primary_;
      return 0;
    }
    const dx::WaveFormat* format = desc->lpwfxFormat;
    if (secondary_ || !format || format->nSamplesPerSec != 44100 || format->nChannels != 2 ||
        format->wBitsPerSample != 16 || desc->dwBufferBytes == 0 || desc->dwBufferBytes % 4 != 0) {
      return static_cast<dx::HResult>(0x80070057u);
    }
    auto* created = new SdlSoundBuffer(desc->dwBufferBytes);
    if (!created->Open()) {
      delete created;
      return static_cast<dx::HResult>(0x88780078u);
    }
    secondary_ = created;
    *buffer = secondary_;
    return 0;
  }
  uint32_t Release() override {
    delete this;
    return 0;
  }

 private:
  PrimaryBuffer primary_;
  SdlSoundBuffer* secondary_ = nullptr;
};

class SdlSoundSystemImpl final : public dx::SoundSystem {
 public:
  dx::HResult DirectSoundCreate(const void*, dx::SoundDevice** device, void*) override {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return static_cast<dx::HResult>(0x88780078u);
    *device = new SdlSoundDevice();
    return 0;
  }
};

}  // namespace

dx::SoundSystem* SdlSoundSystem() {
  static SdlSoundSystemImpl system;
  return &system;
}

}  // namespace sdl
