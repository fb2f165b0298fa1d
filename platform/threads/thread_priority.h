// thread_priority.h -- raising the calling thread's scheduling priority.
#pragma once

namespace threads {

// Asks for the highest priority the system grants this process without privileges
// (time-critical where the platform has it). False when nothing could be raised; the
// caller carries on at normal priority.
bool RaiseCurrentThreadPriority();

}  // namespace threads
