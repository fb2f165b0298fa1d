// audio_stream.cpp -- the streaming sound output and its thread.
#include "music/audio_stream.h"

#include <cstring>

namespace music {

namespace {

const dx::WaveFormat kOutputFormat = {dx::WAVE_FORMAT_PCM, 2, kOutputRate, 4 * kOutputRate, 4, 16, 0};
const dx::SoundBufferDesc kPrimaryDesc = {20, dx::DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
const dx::SoundBufferDesc kSecondaryDesc = {20, dx::DSBCAPS_GLOBALFOCUS | dx::DSBCAPS_GETCURRENTPOSITION2,
                                            kStreamBufferBytes, 0, &kOutputFormat};

// The thread's own reference keeps the state alive until its last poll has returned.
void RunStreamThread(std::shared_ptr<StreamState> state) {
  // Time-critical where the platform grants it; at normal priority otherwise.
  if (state->system) state->system->RaiseFeedingThreadPriority();
  state->ThreadLoop();
  state->threadEnded.store(1);
}

}  // namespace

AudioStream::~AudioStream() {
  Stop();
  if (thread_.joinable()) thread_.detach();
}

void AudioStream::Init(dx::SoundSystem* system, core::WindowHandle window) {
  Stop();
  state_ = std::make_shared<StreamState>();
  StreamState& s = *state_;
  s.system = system;
  if (!s.system || s.system->DirectSoundCreate(nullptr, &s.device, nullptr) != dx::DS_OK || !s.device ||
      s.device->SetCooperativeLevel(window, dx::DSSCL_EXCLUSIVE) != dx::DS_OK ||
      s.device->CreateSoundBuffer(&kPrimaryDesc, &s.primaryBuffer, nullptr) != dx::DS_OK ||
      !s.primaryBuffer ||
      s.device->CreateSoundBuffer(&kSecondaryDesc, &s.secondaryBuffer, nullptr) != dx::DS_OK ||
      !s.secondaryBuffer) {
    s.Release();
    return;
  }
  s.format = kOutputFormat;
  s.primaryBuffer->SetFormat(&s.format);
  ready_ = true;
}

void AudioStream::Start() {
  if (!ready_) return;
  StreamState& s = *state_;
  // The thread only starts once both halves hold sound.
  s.writeHalf = 0;
  s.RenderHalf();
  s.writeHalf = 1;
  s.RenderHalf();
  s.secondaryBuffer->SetCurrentPosition(0);
  if (threadEnabled_ && !thread_.joinable()) {
    s.stopFlag.store(0);
    s.threadEnded.store(0);
    thread_ = std::thread(RunStreamThread, state_);
  }
  s.secondaryBuffer->Play(0, 0, dx::DSBPLAY_LOOPING);
}

bool AudioStream::JoinThread() {
  if (!thread_.joinable()) return true;
  const auto deadline = std::chrono::steady_clock::now() + joinBound_;
  while (!state_->threadEnded.load() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!state_->threadEnded.load()) return false;
  thread_.join();
  return true;
}

void AudioStream::Stop() {
  if (!ready_) return;
  ready_ = false;
  state_->secondaryBuffer->Stop();
  state_->stopFlag.store(1);
  if (JoinThread()) {
    state_->Release();
    return;
  }
  // The thread is still inside a poll: it keeps its reference to the state, releases the device
  // when it ends, and nothing here touches that state again.
  thread_.detach();
  state_ = std::make_shared<StreamState>();
}

void StreamState::Write(const void* source) {
  if (!secondaryBuffer) return;
  const uint32_t offset = writeHalf * kStreamHalfBytes;
  dx::HResult result = dx::DS_OK;
  for (int attempt = 0;; ++attempt) {
    result = secondaryBuffer->Lock(offset, kStreamHalfBytes, &lockedRegion1, &lockedLength1, &lockedRegion2,
                                   &lockedLength2, 0);
    if (result != dx::DSERR_BUFFERLOST || attempt >= kMaxRestoreAttempts) break;
    secondaryBuffer->Restore();
  }
  if (result != dx::DS_OK || !lockedRegion1) return;
  // The region is an exact half, so it never wraps; copy no more than the device gave.
  const uint32_t bytes = lockedLength1 < kStreamHalfBytes ? lockedLength1 : kStreamHalfBytes;
  std::memcpy(lockedRegion1, source, bytes);
  secondaryBuffer->Unlock(lockedRegion1, lockedLength1, lockedRegion2, lockedLength2);
}

void StreamState::RenderHalf() {
  music.Render(halfBufferImage, kStreamHalfFrames);
  Write(halfBufferImage);
}

void StreamState::Release() {
  if (device) {
    device->Release();
    device = nullptr;
  }
  primaryBuffer = nullptr;
  secondaryBuffer = nullptr;
}

void StreamState::Poll() {
  secondaryBuffer->GetCurrentPosition(&playCursor, nullptr);
  const uint32_t playingHalf = (playCursor / kStreamHalfBytes) & 1;
  if (playingHalf == writeHalf) {
    writeHalf = 1 - writeHalf;
    RenderHalf();
  }
}

void StreamState::ThreadLoop() {
  while (!stopFlag.load()) {
    Poll();
    std::this_thread::sleep_for(kStreamPollInterval);
  }
}

}  // namespace music
