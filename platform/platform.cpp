// platform.cpp -- the window seam's default error report.
#include <cstdio>

#include "platform/window_system.h"

namespace dx {

void WindowSystem::ReportError(const char* text) { std::fprintf(stderr, "%s\n", text); }

}  // namespace dx
