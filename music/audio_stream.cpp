// audio_stream.cpp -- the streaming sound output and its thread.
#include "music/audio_stream.h"

#include <chrono>
#include <cstring>

#include "platform/threads/thread_priority.h"

AudioStream audioStream;

namespace {

bool threadEnabled = true;

const dx::WaveFormat kOutputFormat = {dx::WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
const dx::SoundBufferDesc kPrimaryDesc = {20, dx::DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
const dx::SoundBufferDesc kSecondaryDesc = {20, dx::DSBCAPS_GLOBALFOCUS | dx::DSBCAPS_GETCURRENTPOSITION2,
                                            kStreamBufferBytes, 0, &kOutputFormat};

void SleepMilliseconds(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void ResetStreamState() {
  AudioStream& s = audioStream;
  s.device = nullptr;
  s.primaryBuffer = nullptr;
  s.secondaryBuffer = nullptr;
  s.stopFlag.store(0);
  s.threadEnded.store(0);
  s.threadCreated = false;
  s.playCursor = 0;
  s.writeHalf = 0;
  s.fillCallback = nullptr;
  s.lockedRegion1 = s.lockedRegion2 = nullptr;
  s.lockedLength1 = s.lockedLength2 = 0;
  s.ready = 0;
  s.format = dx::WaveFormat{};
}

void RunStreamThread() {
  // Time-critical where the platform grants it; at normal priority otherwise.
  dx::RaiseCurrentThreadPriority();
  StreamThread();
  audioStream.threadEnded.store(1);
}

// Waits for the thread to end, at most timeoutMs; a thread that does not end is left to run.
void JoinThread(int timeoutMs) {
  AudioStream& s = audioStream;
  if (!s.thread.joinable()) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!s.threadEnded.load() && std::chrono::steady_clock::now() < deadline) SleepMilliseconds(1);
  if (s.threadEnded.load()) {
    s.thread.join();
  } else {
    s.thread.detach();
  }
}

}  // namespace

void StreamEnableThreadForTesting(bool enabled) { threadEnabled = enabled; }

void StreamSetPolledByHost() { threadEnabled = false; }

void StreamInit(void (*fillCallback)(), dx::SoundSystem* system, dx::WindowHandle window) {
  ResetStreamState();
  AudioStream& s = audioStream;
  s.fillCallback = fillCallback;
  if (!system || system->DirectSoundCreate(nullptr, &s.device, nullptr) != 0 || !s.device ||
      s.device->SetCooperativeLevel(window, dx::DSSCL_EXCLUSIVE) != 0 ||
      s.device->CreateSoundBuffer(&kPrimaryDesc, &s.primaryBuffer, nullptr) != 0 || !s.primaryBuffer ||
      s.device->CreateSoundBuffer(&kSecondaryDesc, &s.secondaryBuffer, nullptr) != 0 || !s.secondaryBuffer) {
    StreamRelease();
    return;
  }
  s.format = kOutputFormat;
  s.primaryBuffer->SetFormat(&s.format);
  // The thread is created suspended: it only starts once both halves hold sound.
  s.threadCreated = true;
  s.ready = 1;
}

void StreamStart() {
  AudioStream& s = audioStream;
  if (!s.ready) return;
  s.writeHalf = 0;
  s.fillCallback();
  s.writeHalf = 1;
  s.fillCallback();
  s.secondaryBuffer->SetCurrentPosition(0);
  if (s.threadCreated && threadEnabled && !s.thread.joinable()) {
    s.threadEnded.store(0);
    s.thread = std::thread(RunStreamThread);
  }
  s.secondaryBuffer->Play(0, 0, dx::DSBPLAY_LOOPING);
}

void StreamStop() {
  AudioStream& s = audioStream;
  if (!s.ready) return;
  s.secondaryBuffer->Stop();
  s.stopFlag.store(1);
  JoinThread(2000);
  StreamRelease();
  s.ready = 0;
}

void StreamWrite(const void* source) {
  AudioStream& s = audioStream;
  if (!s.ready) return;
  const uint32_t offset = s.writeHalf * kStreamHalfBytes;
  dx::HResult result = 0;
  for (int attempt = 0;; ++attempt) {
    result = s.secondaryBuffer->Lock(offset, kStreamHalfBytes, &s.lockedRegion1, &s.lockedLength1,
                                     &s.lockedRegion2, &s.lockedLength2, 0);
    if (result != dx::DSERR_BUFFERLOST || attempt >= kMaxRestoreAttempts) break;
    s.secondaryBuffer->Restore();
  }
  if (result != 0 || !s.lockedRegion1) return;
  // The region is an exact half, so it never wraps; copy no more than the device gave.
  const uint32_t bytes = s.lockedLength1 < kStreamHalfBytes ? s.lockedLength1 : kStreamHalfBytes;
  std::memcpy(s.lockedRegion1, source, bytes);
  s.secondaryBuffer->Unlock(s.lockedRegion1, s.lockedLength1, s.lockedRegion2, s.lockedLength2);
}

void StreamRelease() {
  AudioStream& s = audioStream;
  if (s.device) {
    s.device->Release();
    s.device = nullptr;
    s.primaryBuffer = nullptr;
    s.secondaryBuffer = nullptr;
  }
}

void StreamPoll() {
  AudioStream& s = audioStream;
  s.secondaryBuffer->GetCurrentPosition(&s.playCursor, nullptr);
  const uint32_t playingHalf = (s.playCursor / kStreamHalfBytes) & 1;
  if (playingHalf == s.writeHalf) {
    s.writeHalf = 1 - s.writeHalf;
    s.fillCallback();
  }
}

void StreamThread() {
  while (!audioStream.stopFlag.load()) {
    StreamPoll();
    SleepMilliseconds(40);
  }
}
