// scratch_path.h -- a name under the system's temporary folder that belongs to this test process.
// ctest runs each test in a process of its own, and the test command runs the suites of several
// builds (plain, AddressSanitizer, ThreadSanitizer) side by side, so the same test of two builds
// runs at once: a test's name alone would let one remove the other's files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

inline std::filesystem::path ScratchPath(const std::string& name) {
  return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

}  // namespace testsupport
