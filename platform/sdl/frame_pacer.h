// frame_pacer.h -- one frame per display refresh at 60 Hz: trusts the display's vertical blank
// only after measuring that it really paces us, and otherwise keeps its own 60 Hz schedule.
#pragma once

#include <cstdint>

namespace sdl {

class FramePacer {
 public:
  // The frame rate the show's fixed per-frame steps are made for.
  static constexpr int64_t kFramesPerSecond = 60;

  // vsyncRequested: the presentation path was asked to wait for the vertical blank. Whether it
  // really does is measured over the first frames; without it our own timer paces from the start.
  void Start(bool vsyncRequested);
  // Just before a frame goes to the display: on our own schedule, sleeps until the frame's slot.
  void WaitForSlot();
  // Just after a frame went to the display. True once, when the vertical blank turned out not
  // to pace presents at about 60 Hz: the caller turns vsync off, and our timer takes over.
  bool FramePresented();

  bool PacedByDisplay() const { return mode_ == Mode::kDisplay; }
  bool Measuring() const { return mode_ == Mode::kMeasuring; }

 private:
  enum class Mode { kMeasuring, kDisplay, kTimer };

  // Presents before the sample window: the start-up frames around scene loading.
  static constexpr int kWarmUpPresents = 4;
  static constexpr int kSamples = 15;
  static constexpr int kTrimmed = 3;  // dropped at each end of the sorted samples
  // Gaps longer than this are stalls (loading, minimised), not refresh intervals.
  static constexpr int64_t kStallNs = 100'000'000;
  // Intervals the display has to keep for about 60 Hz (58.8 to 61.2 Hz). A simulated vsync that
  // sleeps whole milliseconds gives 16.0 ms and fails this on purpose.
  static constexpr int64_t kMinRefreshNs = 16'350'000;
  static constexpr int64_t kMaxRefreshNs = 17'000'000;
  // Once trusted, the display is checked over blocks of this many intervals; presents coming back
  // faster than this mean it stopped pacing us (a compositor change, another monitor).
  static constexpr int kCheckBlock = 120;
  static constexpr int64_t kTooFastNs = 16'000'000;

  bool TakeSample(int64_t intervalNs);
  void StartTimer(int64_t nowNs);

  Mode mode_ = Mode::kTimer;
  int64_t lastPresentNs_ = 0;
  int warmUp_ = 0;
  int64_t samples_[kSamples] = {};
  int sampleCount_ = 0;
  int64_t blockSumNs_ = 0;
  int blockCount_ = 0;
  // Our own schedule: slot n is at anchor + n/60 s, so the average rate is exact.
  int64_t anchorNs_ = 0;
  int64_t slot_ = 0;
  bool anchored_ = false;
};

}  // namespace sdl
