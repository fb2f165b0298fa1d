// muted_stderr.h -- standard error sent to /dev/null for the length of a scope, around SDL
// calls whose driver libraries print their own complaints (no display, no sound card) that
// would bury our one line. SDL keeps its errors for SDL_GetError, so nothing of ours is lost.
// Only for start-up and shut-down, while no other thread of ours writes to standard error.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace sdl {

class MutedStandardError {
 public:
  MutedStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nothing >= 0) dup2(nothing, STDERR_FILENO);
    if (nothing >= 0) close(nothing);
  }
  ~MutedStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  MutedStandardError(const MutedStandardError&) = delete;
  MutedStandardError& operator=(const MutedStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace sdl
