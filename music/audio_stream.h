// audio_stream.h -- carries the music to the sound device: a looping buffer of two 0.2 s
// halves; a high-priority thread polls the play cursor every 40 ms and refills the half that
// has just been played with frames pulled from a MusicContext. Without a sound device the
// stream is simply not ready.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "music/music_context.h"
#include "platform/sound_output.h"

namespace music {

constexpr uint32_t kStreamHalfTicks = 10;
constexpr uint32_t kStreamHalfFrames = kStreamHalfTicks * kTickFrames;
constexpr uint32_t kStreamHalfSamples = 2 * kStreamHalfFrames;
constexpr uint32_t kStreamHalfBytes = kStreamHalfSamples * sizeof(int16_t);  // 35 280
constexpr uint32_t kStreamBufferBytes = 2 * kStreamHalfBytes;
// A lost buffer is restored and locked again at most this many times per refill; after that
// the refill is skipped like any other failed lock (the half plays its old sound again).
constexpr int kMaxRestoreAttempts = 8;
constexpr std::chrono::milliseconds kStreamPollInterval{40};
// How long Stop waits for the thread before leaving it to end on its own.
constexpr std::chrono::milliseconds kStreamJoinBound{2000};

// Everything the audio thread touches. The stream and its thread each hold a reference, so
// whichever lets go last releases the device and frees the buffers and the music: a thread
// that outlives Stop's wait finishes its poll on objects that still exist. The two
// threads share only the atomics here (and the player's flags).
struct StreamState {
  StreamState() = default;
  StreamState(const StreamState&) = delete;
  StreamState& operator=(const StreamState&) = delete;
  ~StreamState() { Release(); }

  // Copies one half (kStreamHalfBytes) from source into the write half of the buffer.
  void Write(const void* source);
  // One poll: reads the play cursor and refills the half just played when playback has
  // entered the half that was filled last.
  void Poll();
  // The fill: the next half's frames from the music, then written out.
  void RenderHalf();
  // Gives the device object up (its buffers go with it).
  void Release();
  // The audio thread's body: polls until the stop flag is set.
  void ThreadLoop();

  MusicContext music;
  dx::SoundSystem* system = nullptr;
  dx::SoundDevice* device = nullptr;
  dx::SoundBuffer* primaryBuffer = nullptr;
  dx::SoundBuffer* secondaryBuffer = nullptr;
  std::atomic<uint8_t> stopFlag{0};
  std::atomic<uint8_t> threadEnded{0};
  uint32_t playCursor = 0;
  uint32_t writeHalf = 0;
  void* lockedRegion1 = nullptr;
  uint32_t lockedLength1 = 0;
  void* lockedRegion2 = nullptr;
  uint32_t lockedLength2 = 0;
  dx::WaveFormat format{};
  int16_t halfBufferImage[kStreamHalfSamples] = {};
};

// The stream as its owner drives it, on the main thread.
class AudioStream {
 public:
  // The state comes with Init, or with the first look at it: making it touches the player's
  // stores (a third of a megabyte), which Init would make anew at once.
  AudioStream() = default;
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;
  ~AudioStream();

  // A fresh state (its music cleared), then the default device of `system` (null: none) and its
  // buffers opened. Any failure leaves the stream not ready (no sound, no message).
  void Init(dx::SoundSystem* system, core::WindowHandle window);
  // Pre-fills both halves on the calling thread, then starts the thread and looping playback.
  void Start();
  // Stops playback and tells the thread to end. If it ends within the join bound, the device is
  // released here; otherwise the thread keeps the state and releases it when it ends, and the
  // stream goes on with a fresh one.
  void Stop();

  // One poll of the stream, for hosts without threads (the web page), which call it whenever
  // their sound output has played on; nothing when the stream is not ready.
  void Poll() {
    if (ready_) state_->Poll();
  }
  // Such a host says so before Start, which then starts no thread.
  void SetPolledByHost() { threadEnabled_ = false; }

  bool ready() const { return ready_; }
  MusicContext& music() { return state().music; }
  StreamState& state() {
    if (!state_) state_ = std::make_shared<StreamState>();
    return *state_;
  }
  bool threadRunning() const { return thread_.joinable(); }

  // Tests drive Poll themselves: with the thread disabled, Start does not start it.
  void EnableThreadForTesting(bool enabled) { threadEnabled_ = enabled; }
  void SetJoinBoundForTesting(std::chrono::milliseconds bound) { joinBound_ = bound; }

 private:
  // Whether the thread ended within the join bound (and was joined).
  bool JoinThread();

  std::shared_ptr<StreamState> state_;
  std::thread thread_;
  bool ready_ = false;
  bool threadEnabled_ = true;
  std::chrono::milliseconds joinBound_ = kStreamJoinBound;
};

}  // namespace music
