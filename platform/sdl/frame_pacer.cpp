// frame_pacer.cpp -- measuring the vertical blank, and the absolute-deadline 60 Hz timer.
#include "platform/sdl/frame_pacer.h"

#include <errno.h>
#include <time.h>

#include <algorithm>

namespace sdl {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;

// The monotonic clock ignores changes to the wall clock, which would otherwise look like stalls or
// early frames.
int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

// Sleeps until an absolute time, so a late wake-up never pushes the following slots back.
void SleepUntilNs(int64_t deadlineNs) {
  timespec deadline;
  deadline.tv_sec = static_cast<time_t>(deadlineNs / kNsPerSecond);
  deadline.tv_nsec = static_cast<long>(deadlineNs % kNsPerSecond);
  // clock_nanosleep returns its error rather than setting errno. The deadline is absolute, so a
  // sleep cut short by a signal is simply repeated with the same value.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace

void FramePacer::Start(bool vsyncRequested) {
  mode_ = vsyncRequested ? Mode::kMeasuring : Mode::kTimer;
  lastPresentNs_ = 0;
  warmUp_ = 0;
  sampleCount_ = 0;
  blockSumNs_ = 0;
  blockCount_ = 0;
  anchored_ = false;
}

void FramePacer::StartTimer(int64_t nowNs) {
  anchorNs_ = nowNs;
  slot_ = 0;
  anchored_ = true;
}

void FramePacer::WaitForSlot() {
  if (mode_ != Mode::kTimer) return;
  const int64_t now = NowNs();
  if (!anchored_) {
    StartTimer(now);
    return;
  }
  // Multiplying before dividing keeps rounding from adding up: from slot 0 the next is 16,666,666
  // ns after the anchor, from slot 2 exactly 50,000,000.
  const int64_t next = anchorNs_ + (slot_ + 1) * kNsPerSecond / kFramesPerSecond;
  if (now - next > kNsPerSecond / kFramesPerSecond) {
    // More than a frame behind (a stall, or a pause while minimised): start a new schedule
    // instead of rushing frames out to catch up.
    StartTimer(now);
    return;
  }
  // The slot counts even when the frame is late by less than one period: a frame 10 ms late goes
  // out at once, and the next keeps its original time.
  ++slot_;
  if (now < next) SleepUntilNs(next);
}

bool FramePacer::FramePresented() {
  const int64_t now = NowNs();
  const int64_t interval = now - lastPresentNs_;
  const bool first = lastPresentNs_ == 0;
  lastPresentNs_ = now;
  // The timestamp is already updated, so a stall costs one interval and the next is measured
  // afresh.
  if (first || interval > kStallNs) return false;
  switch (mode_) {
    case Mode::kMeasuring:
      if (warmUp_ < kWarmUpPresents) {
        ++warmUp_;
        return false;
      }
      return TakeSample(interval);
    case Mode::kDisplay:
      blockSumNs_ += interval;
      if (++blockCount_ < kCheckBlock) return false;
      // The average over 120 intervals decides, so a few short ones don't end the trust; the block
      // must total under 1.92 s.
      if (blockSumNs_ / blockCount_ < kTooFastNs) {
        mode_ = Mode::kTimer;
        StartTimer(now);
        return true;
      }
      blockSumNs_ = 0;
      blockCount_ = 0;
      return false;
    case Mode::kTimer:
      return false;
  }
  return false;
}

bool FramePacer::TakeSample(int64_t intervalNs) {
  // The index stays in range because the 15th sample always leaves measuring mode. Without stalls
  // that is the 20th present: one to start the clock, four to warm up, fifteen measured.
  samples_[sampleCount_++] = intervalNs;
  if (sampleCount_ < kSamples) return false;
  std::sort(samples_, samples_ + kSamples);
  int64_t sum = 0;
  // Sorting puts outliers at the ends, so the mean covers the middle nine. A 75 Hz display
  // averages about 13.3 ms and is refused.
  for (int i = kTrimmed; i < kSamples - kTrimmed; ++i) sum += samples_[i];
  const int64_t mean = sum / (kSamples - 2 * kTrimmed);
  if (mean >= kMinRefreshNs && mean <= kMaxRefreshNs) {
    mode_ = Mode::kDisplay;
    return false;
  }
  mode_ = Mode::kTimer;
  StartTimer(lastPresentNs_);
  return true;
}

}  // namespace sdl
