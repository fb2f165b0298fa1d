// program_start_posix.cpp -- the hand-over by exec: the started program takes this process's
// place (its id, its terminal, its parent's wait).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/program_start.h"

namespace dx {

// Builds the target's path from this program's own folder, checks that it is an executable regular
// file, then replaces the process with it. Each check that fails puts its own reason in why and
// returns before the environment is touched. words must hold at least the program's name.
bool StartFromOwnFolder(const std::vector<std::string>& words, const char* variable, const std::string& value,
                        std::string* path, std::string* why) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    *why = "cannot find the program's own folder";
    return false;
  }
  // readlink writes no terminator, so the length bounds the string.
  std::string folder(self, static_cast<size_t>(length));
  folder.erase(folder.rfind('/') + 1);
  *path = folder + words[0];
  struct stat status {};
  if (stat(path->c_str(), &status) != 0) {
    *why = errno == ENOENT ? "not found" : std::strerror(errno);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    *why = "not a file";
    return false;
  }
  if (access(path->c_str(), X_OK) != 0) {
    *why = "not executable";
    return false;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path->c_str()));
  for (size_t i = 1; i < words.size(); ++i) argv.push_back(const_cast<char*>(words[i].c_str()));
  // execv finds the end of the arguments by this null.
  argv.push_back(nullptr);
  // Must come before execv, which hands over the current environment.
  if (setenv(variable, value.c_str(), 1) != 0) {
    *why = std::strerror(errno);
    return false;
  }
  execv(path->c_str(), argv.data());
  *why = std::strerror(errno);
  return false;
}

}  // namespace dx
