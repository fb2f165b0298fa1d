// thread_priority.cpp -- raising the calling thread's priority on each platform.
#include "platform/threads/thread_priority.h"

#ifdef _WIN32
#include <windows.h>
#elif defined(__EMSCRIPTEN__)
// A web page has one thread and no priorities.
#else
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace threads {

bool RaiseCurrentThreadPriority() {
#ifdef _WIN32
  return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) != 0;
#elif defined(__EMSCRIPTEN__)
  return false;
#else
  // Real-time scheduling first (granted with CAP_SYS_NICE or an RLIMIT_RTPRIO), then the
  // lowest nice value the RLIMIT_NICE allows; an unprivileged user usually gets neither.
  sched_param param{};
  param.sched_priority = sched_get_priority_max(SCHED_FIFO);
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) return true;
  const pid_t thread = static_cast<pid_t>(syscall(SYS_gettid));
  for (int nice = -20; nice < 0; ++nice) {
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(thread), nice) == 0) return true;
  }
  return false;
#endif
}

}  // namespace threads
