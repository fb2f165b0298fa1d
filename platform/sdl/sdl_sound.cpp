// sdl_sound.cpp -- the looping sound buffer played by an SDL2 audio device.
#include "platform/sdl/sdl_sound.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/sdl/muted_stderr.h"
#include "platform/threads/thread_priority.h"

namespace sdl {
namespace {

// The buffer the program writes and the audio callback plays, wrapping around. The callback
// runs on SDL's audio thread; Lock/Unlock hold the device lock, so a refill never overlaps
// the callback, and the play position is atomic for GetCurrentPosition.
class SdlSoundBuffer final : public dx::SoundBuffer {
 public:
  // Zero is silence in signed 16-bit sound, so playing before the first refill is silent.
  explicit SdlSoundBuffer(uint32_t bytes) : data_(bytes, 0) {}

  // Asks for the one format that CreateSoundBuffer accepts. The last argument allows no changes,
  // so SDL converts for the hardware and the callback can copy bytes as they are. A callback of
  // 1024 stereo frames is 4096 bytes, about 23 ms. The device opens paused, and nothing plays
  // until Play.
  bool Open() {
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlSoundBuffer::Callback;
    want.userdata = this;
    // Without a sound card the audio library lists every card it could not find.
    const MutedStandardError muted;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    return device_ != 0;
  }
  // Closing waits for a running callback to end, so this must come before the buffer is deleted.
  // Clearing the id makes a second call harmless.
  void Close() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

  dx::HResult SetFormat(const dx::WaveFormat*) override { return dx::DS_OK; }
  dx::HResult GetCurrentPosition(uint32_t* play, uint32_t* write) override {
    // This is where the next callback starts copying, so it moves in steps of a whole callback,
    // not smoothly. Play and write positions are the same here.
    const uint32_t position = position_.load();
    if (play) *play = position;
    if (write) *write = position;
    return dx::DS_OK;
  }
  dx::HResult SetCurrentPosition(uint32_t position) override {
    // The remainder is taken first, then rounded down to a whole 4-byte stereo frame: 4102 in a
    // 4096-byte buffer gives 6, then 4. Starting inside a frame would mix up the samples. The size
    // can't be zero, as CreateSoundBuffer refuses that.
    position_.store(position % static_cast<uint32_t>(data_.size()) & ~3u);
    return dx::DS_OK;
  }
  // The arguments are ignored: playback loops whatever the flags say, because the callback wraps
  // around.
  dx::HResult Play(uint32_t, uint32_t, uint32_t) override {
    SDL_PauseAudioDevice(device_, 0);
    return dx::DS_OK;
  }
  dx::HResult Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* length1, void** region2,
                   uint32_t* length2, uint32_t) override {
    // The range must lie in one piece, so a lock never wraps and the second region is empty. In a
    // 4096-byte buffer, offset 3000 allows up to 1096 bytes. Subtracting avoids an overflow in
    // offset plus bytes.
    if (offset >= data_.size() || bytes > data_.size() - offset) return dx::DSERR_INVALIDPARAM;
    // The lock stays held after a successful return and keeps the callback out until Unlock, so
    // the caller should write quickly. The refusal above returns without it, so only a successful
    // Lock may be paired with Unlock.
    SDL_LockAudioDevice(device_);
    *region1 = data_.data() + offset;
    *length1 = bytes;
    if (region2) *region2 = nullptr;
    if (length2) *length2 = 0;
    return dx::DS_OK;
  }
  dx::HResult Restore() override { return dx::DS_OK; }
  dx::HResult Unlock(void*, uint32_t, void*, uint32_t) override {
    SDL_UnlockAudioDevice(device_);
    return dx::DS_OK;
  }
  dx::HResult Stop() override {
    SDL_PauseAudioDevice(device_, 1);
    return dx::DS_OK;
  }
  // Frees nothing: the buffer belongs to its SdlSoundDevice and lives until that is released.
  uint32_t Release() override { return 0; }

 private:
  static void Callback(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<SdlSoundBuffer*>(userdata);
    const uint32_t size = static_cast<uint32_t>(self->data_.size());
    uint32_t position = self->position_.load();
    while (length > 0) {
      // Copies up to the buffer's end, then goes on from the start. At position 9000 of 10000, a
      // request for 4096 bytes takes 1000, then 3096, and stops at 3096. The position stays below
      // the size, so a chunk is never empty.
      const uint32_t chunk = std::min<uint32_t>(static_cast<uint32_t>(length), size - position);
      std::memcpy(stream, self->data_.data() + position, chunk);
      stream += chunk;
      length -= static_cast<int>(chunk);
      position = (position + chunk) % size;
    }
    self->position_.store(position);
  }

  // Never resized after construction, so the pointers from Lock and the callback's reads stay
  // valid.
  std::vector<uint8_t> data_;
  std::atomic<uint32_t> position_{0};
  SDL_AudioDeviceID device_ = 0;
};

// Only carries the output format; SDL mixes nothing of its own.
class PrimaryBuffer final : public dx::SoundBuffer {
 public:
  dx::HResult SetFormat(const dx::WaveFormat*) override { return dx::DS_OK; }
  dx::HResult GetCurrentPosition(uint32_t* play, uint32_t* write) override {
    if (play) *play = 0;
    if (write) *write = 0;
    return dx::DS_OK;
  }
  dx::HResult SetCurrentPosition(uint32_t) override { return dx::DS_OK; }
  dx::HResult Play(uint32_t, uint32_t, uint32_t) override { return dx::DS_OK; }
  // There is no sample memory behind this buffer, so locking it always fails.
  dx::HResult Lock(uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*, uint32_t) override {
    return dx::DSERR_GENERIC;
  }
  dx::HResult Restore() override { return dx::DS_OK; }
  dx::HResult Unlock(void*, uint32_t, void*, uint32_t) override { return dx::DS_OK; }
  dx::HResult Stop() override { return dx::DS_OK; }
  uint32_t Release() override { return 0; }
};

// Owns both buffers: the primary as a member, the secondary on the heap once it is created.
// Pointers to either are invalid after the device's Release.
class SdlSoundDevice final : public dx::SoundDevice {
 public:
  ~SdlSoundDevice() override {
    if (secondary_) {
      secondary_->Close();
      delete secondary_;
    }
  }
  dx::HResult SetCooperativeLevel(core::WindowHandle, uint32_t) override { return dx::DS_OK; }
  dx::HResult CreateSoundBuffer(const dx::SoundBufferDesc* desc, dx::SoundBuffer** buffer, void*) override {
    if (desc->dwFlags & dx::DSBCAPS_PRIMARYBUFFER) {
      *buffer = &primary_;
      return dx::DS_OK;
    }
    const dx::WaveFormat* format = desc->lpwfxFormat;
    // One secondary buffer per device, in exactly the format that Open requests. A size divisible
    // by 4 keeps stereo frames whole when playback wraps.
    if (secondary_ || !format || format->nSamplesPerSec != 44100 || format->nChannels != 2 ||
        format->wBitsPerSample != 16 || desc->dwBufferBytes == 0 || desc->dwBufferBytes % 4 != 0) {
      return dx::DSERR_INVALIDPARAM;
    }
    auto* created = new SdlSoundBuffer(desc->dwBufferBytes);
    // The buffer is stored only once its device is open, so after a failure the caller can try
    // again.
    if (!created->Open()) {
      delete created;
      return dx::DSERR_NODRIVER;
    }
    secondary_ = created;
    *buffer = secondary_;
    return dx::DS_OK;
  }
  // There is no reference count: the first call destroys the device and, through the destructor,
  // stops its sound.
  uint32_t Release() override {
    delete this;
    return 0;
  }

 private:
  PrimaryBuffer primary_;
  SdlSoundBuffer* secondary_ = nullptr;
};

// The audio drivers SDL tries print their own complaints when they find no device.
bool StartAudio() {
  // Lives until the function returns, so the start-up in the return expression still runs muted.
  const MutedStandardError muted;
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

class SdlSoundSystemImpl final : public dx::SoundSystem {
 public:
  dx::HResult DirectSoundCreate(const void*, dx::SoundDevice** device, void*) override {
    // Audio starts before the device object is made, so without a driver nothing is allocated and
    // the output pointer is left alone.
    if (!StartAudio()) return dx::DSERR_NODRIVER;
    *device = new SdlSoundDevice();
    return dx::DS_OK;
  }
  bool RaiseFeedingThreadPriority() override { return threads::RaiseCurrentThreadPriority(); }
};

}  // namespace

dx::SoundSystem* SdlSoundSystem() {
  // Holds nothing of any one show: a single factory serves every show of the process.
  static SdlSoundSystemImpl system;
  // The caller doesn't own this object and must not delete it.
  return &system;
}

}  // namespace sdl
