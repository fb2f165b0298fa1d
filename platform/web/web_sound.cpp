// web_sound.cpp -- the looping sound buffer the page's Web Audio node plays.
#include "platform/web/web_sound.h"

#include <cstring>
#include <vector>

namespace web {
namespace {

// Keeps the looping sample buffer in memory and hands its contents out as the page asks. The sound
// system makes a device, the device makes the one buffer that carries samples and publishes it
// through liveBuffer, and PullSound copies from there into pullScratch. The show writes straight
// into the memory Lock returns, and pulling moves the play position on, so the audio node's demand
// acts as the clock.
constexpr dx::HResult kInvalidArgument = static_cast<dx::HResult>(0x80070057u);

int16_t pullScratch[kMaxPullFrames * 2];

// Everything runs on the page's one thread: the show's passes, the stream's poll and the
// audio node's pulls take turns, so nothing here needs a lock.
class WebSoundBuffer final : public dx::SoundBuffer {
 public:
  explicit WebSoundBuffer(uint32_t bytes) : data_(bytes, 0) {}

  dx::HResult SetFormat(const dx::WaveFormat*) override { return 0; }
  dx::HResult GetCurrentPosition(uint32_t* play, uint32_t* write) override {
    if (play) *play = position_;
    if (write) *write = position_;
    return 0;
  }
  dx::HResult SetCurrentPosition(uint32_t position) override {
    // The remainder is taken first, then rounded down to a whole four-byte frame: in a 16-byte
    // buffer 22 becomes 6, then 4. An unaligned position would split samples or swap left and
    // right.
    position_ = position % static_cast<uint32_t>(data_.size()) & ~3u;
    return 0;
  }
  dx::HResult Play(uint32_t, uint32_t, uint32_t) override {
    playing_ = true;
    return 0;
  }
  dx::HResult Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* length1, void** region2,
                   uint32_t* length2, uint32_t) override {
    // Testing the offset first keeps the unsigned subtraction from wrapping. A region never runs
    // past the end: in a 16-byte buffer, 8 bytes at offset 12 are refused, so the writer splits
    // there itself.
    if (offset >= data_.size() || bytes > data_.size() - offset) return kInvalidArgument;
    *region1 = data_.data() + offset;
    *length1 = bytes;
    if (region2) *region2 = nullptr;
    if (length2) *length2 = 0;
    return 0;
  }
  dx::HResult Restore() override { return 0; }
  dx::HResult Unlock(void*, uint32_t, void*, uint32_t) override { return 0; }
  dx::HResult Stop() override {
    playing_ = false;
    return 0;
  }
  // Frees nothing: the device owns both kinds of buffer and they go with it.
  uint32_t Release() override { return 0; }

  bool playing() const { return playing_; }

  void Pull(int16_t* out, uint32_t bytes) {
    if (!playing_) {
      std::memset(out, 0, bytes);
      return;
    }
    const uint32_t size = static_cast<uint32_t>(data_.size());
    auto* target = reinterpret_cast<uint8_t*>(out);
    while (bytes > 0) {
      // Copies up to the buffer's end, then goes on from its start: with 16 bytes, position 12 and
      // 8 wanted, 4 come from the end and 4 from the front. CreateSoundBuffer refuses a size of
      // zero, which the remainder below relies on.
      const uint32_t chunk = bytes < size - position_ ? bytes : size - position_;
      std::memcpy(target, data_.data() + position_, chunk);
      target += chunk;
      bytes -= chunk;
      position_ = (position_ + chunk) % size;
    }
  }

 private:
  std::vector<uint8_t> data_;
  uint32_t position_ = 0;
  bool playing_ = false;
};

// Only carries the output format; the page mixes nothing of its own.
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

// The buffer the page's one audio node pulls from: the page has a single sound output, and the
// exports that feed it (PullSound) have no other way to reach the show playing now.
WebSoundBuffer* liveBuffer = nullptr;

class WebSoundDevice final : public dx::SoundDevice {
 public:
  ~WebSoundDevice() override {
    // Cleared before the delete so PullSound finds no buffer rather than freed memory, and only if
    // it is this device's own, since a later device may have published another.
    if (secondary_ == liveBuffer) liveBuffer = nullptr;
    delete secondary_;
  }
  dx::HResult SetCooperativeLevel(core::WindowHandle, uint32_t) override { return 0; }
  dx::HResult CreateSoundBuffer(const dx::SoundBufferDesc* desc, dx::SoundBuffer** buffer, void*) override {
    if (desc->dwFlags & dx::DSBCAPS_PRIMARYBUFFER) {
      *buffer = &primary_;
      return 0;
    }
    const dx::WaveFormat* format = desc->lpwfxFormat;
    // One sample buffer per device, in the single format Pull hands on unconverted; a size in
    // whole frames keeps wrapping aligned.
    if (secondary_ || !format || format->nSamplesPerSec != 44100 || format->nChannels != 2 ||
        format->wBitsPerSample != 16 || desc->dwBufferBytes == 0 || desc->dwBufferBytes % 4 != 0) {
      return kInvalidArgument;
    }
    secondary_ = new WebSoundBuffer(desc->dwBufferBytes);
    liveBuffer = secondary_;
    *buffer = secondary_;
    return 0;
  }
  uint32_t Release() override {
    delete this;
    return 0;
  }

 private:
  PrimaryBuffer primary_;
  WebSoundBuffer* secondary_ = nullptr;
};

class WebSoundSystemImpl final : public dx::SoundSystem {
 public:
  dx::HResult DirectSoundCreate(const void*, dx::SoundDevice** device, void*) override {
    *device = new WebSoundDevice();
    return 0;
  }
};

}  // namespace

dx::SoundSystem* WebSoundSystem() {
  static WebSoundSystemImpl system;
  return &system;
}

const int16_t* PullSound(int frames) {
  if (frames < 0) frames = 0;
  if (frames > kMaxPullFrames) frames = kMaxPullFrames;
  // Four bytes a frame, two 16-bit channels; the clamps above keep this within pullScratch, which
  // the next pull overwrites.
  const uint32_t bytes = static_cast<uint32_t>(frames) * 4;
  if (liveBuffer) {
    liveBuffer->Pull(pullScratch, bytes);
  } else {
    std::memset(pullScratch, 0, bytes);
  }
  return pullScratch;
}

bool SoundPlaying() { return liveBuffer && liveBuffer->playing(); }

}  // namespace web
