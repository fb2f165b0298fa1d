// audio_stream.h -- carries the mixer's output to the sound device: a looping buffer of two
// 0.2 s halves; a high-priority thread polls the play cursor every 40 ms and refills the
// half that has just been played. Without a sound device the stream is simply not ready.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/sound_output.h"

constexpr uint32_t kStreamHalfBytes = 35280;  // 10 ticks x 882 frames x 2 channels x 2 bytes
constexpr uint32_t kStreamBufferBytes = 2 * kStreamHalfBytes;
// A lost buffer is restored and locked again at most this many times per refill; after that
// the refill is skipped like any other failed lock (the half plays its old sound again).
constexpr int kMaxRestoreAttempts = 8;

struct AudioStream {
  dx::SoundDevice* device;
  dx::SoundBuffer* primaryBuffer;
  dx::SoundBuffer* secondaryBuffer;
  std::thread thread;
  std::atomic<uint8_t> stopFlag;
  std::atomic<uint8_t> threadEnded;
  bool threadCreated;  // created "suspended": the thread starts on ResumeThread
  uint32_t playCursor;
  uint32_t writeHalf;
  void (*fillCallback)();
  void* lockedRegion1;
  uint32_t lockedLength1;
  void* lockedRegion2;
  uint32_t lockedLength2;
  uint32_t ready;
  dx::WaveFormat format;
};

extern AudioStream audioStream;

// Opens the default device of `system` (null: none) and its buffers and creates the audio
// thread, suspended. Any failure leaves the stream not ready (no sound, no message).
void StreamInit(void (*fillCallback)(), dx::SoundSystem* system, dx::WindowHandle window);
// Pre-fills both halves on the calling thread, then starts the thread and looping playback.
void StreamStart();
// Stops playback, tells the thread to end and waits for it (at most 2 s), releases the device.
void StreamStop();
// Copies one half (kStreamHalfBytes) from source into the write half of the buffer.
void StreamWrite(const void* source);
// Gives the device object up.
void StreamRelease();
// The audio thread's body.
void StreamThread();
// One poll of the audio thread: reads the play cursor and refills the half just played when
// playback has entered the half that was filled last.
void StreamPoll();

// Hosts without threads (the web page) call StreamPoll themselves whenever their sound output
// has played on; StreamStart then starts no thread.
void StreamSetPolledByHost();
// Tests drive StreamPoll themselves: with the thread disabled, StreamStart does not start it.
void StreamEnableThreadForTesting(bool enabled);
