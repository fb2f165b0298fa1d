// program_file_posix.cpp -- the program's own file through /proc/self/exe: its size, then the
// trailer, then the pack, each with one positioned read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/release_trailer.h"
#include "platform/program_file.h"

namespace dx {
namespace {

// Reads exactly `size` bytes at `offset`.
bool ReadAt(int fd, uint8_t* out, size_t size, off_t offset) {
  // pread may deliver fewer bytes than asked, so pointer, count and offset advance together until
  // nothing is left. A result of 0 means the file ended early and counts as failure; without that
  // test the loop would never finish.
  while (size > 0) {
    const ssize_t got = pread(fd, out, size, offset);
    if (got <= 0) return false;
    out += got;
    size -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

}  // namespace

bool ReadProgramReleasePack(std::vector<uint8_t>* pack, std::string* why) {
  pack->clear();
  const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = "cannot open the program's own file";
    return false;
  }
  struct stat status {};
  uint8_t trailer[core::kReleaseTrailerSize];
  core::ReleaseTrailer fields{};
  bool ok = fstat(fd, &status) == 0;
  // A failed fstat leaves the size at 0, so nothing below is read. A file shorter than a trailer
  // is no failure: the result is true with an empty pack.
  const size_t fileSize = ok ? static_cast<size_t>(status.st_size) : 0;
  if (ok && fileSize >= sizeof trailer) {
    ok = ReadAt(fd, trailer, sizeof trailer, static_cast<off_t>(fileSize - sizeof trailer));
    if (ok && core::ReadReleaseTrailer(trailer, &fields)) {
      // The smallest of three limits wins. If a 1000-byte file's trailer claims 5000 bytes,
      // entries becomes 1000 less the trailer size, or the cap if lower. The offset below
      // therefore can't drop under zero.
      const size_t entries = std::min(
          {static_cast<size_t>(fields.length), fileSize - sizeof trailer, core::kMaxReleasePackBytes});
      pack->resize(entries + sizeof trailer);
      ok = ReadAt(fd, pack->data(), pack->size(), static_cast<off_t>(fileSize - pack->size()));
    }
  }
  close(fd);
  if (!ok) {
    // The resized buffer may be partly filled here, and callers must not see it.
    pack->clear();
    *why = "cannot read the program's own file";
  }
  return ok;
}

}  // namespace dx
