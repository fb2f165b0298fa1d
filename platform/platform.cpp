// platform.cpp -- storage for the process-wide platform services.
#include "platform/platform.h"

namespace dx {

PlatformServices& Platform() {
  static PlatformServices services;
  return services;
}

}  // namespace dx
