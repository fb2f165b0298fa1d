// file_io.h -- the one way the tools read and write files. A read takes only a regular file and
// at most a limit per kind of file (a device, a FIFO or a folder is refused at once, never read
// until memory runs out or waited on); a write goes to a new temporary beside the target, is
// flushed to disk, then renamed over it, so the target is either the old file or the whole new
// one and no link planted beside it is ever followed. Paths are UTF-8 on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tools {

// What a file is for, and so how large it may be: each limit leaves headroom over the largest
// such file the show or the release pack takes (data/release_pack.h) and our largest program.
enum class FileKind { kProgram, kReleaseText, kPicture, kSong, kSource };

constexpr size_t kMiB = size_t{1} << 20;

// The most bytes a file of `kind` may hold.
constexpr size_t FileLimit(FileKind kind) {
  switch (kind) {
    case FileKind::kProgram:
      return 64 * kMiB;  // our largest program, the web page, is a few MiB
    case FileKind::kReleaseText:
      return 1 * kMiB;  // a text block is 2616 bytes; comments and blank lines are the rest
    case FileKind::kPicture:
      return 16 * kMiB;  // a pack holds at most 1 MiB; the maker's PNG may be stored uncompressed
    case FileKind::kSong:
      return 16 * kMiB;  // a pack holds at most 1 MiB
    case FileKind::kSource:
      return 16 * kMiB;  // the designs and the song text
  }
  return 0;
}

// The whole of the regular file at `path`, at most FileLimit(kind) bytes. False with one line in
// `error`: "cannot open 'PATH': REASON", "PATH: not a regular file", "PATH: larger than N MiB",
// "cannot read 'PATH': REASON".
bool ReadBoundedFile(const std::string& path, FileKind kind, std::vector<uint8_t>* bytes, std::string* error);
bool ReadBoundedText(const std::string& path, FileKind kind, std::string* text, std::string* error);

// A file being written in place of `path`: a temporary made exclusively in the target's folder
// under a random name (never through an existing name or link), filled by Write, and on Commit
// flushed to disk and renamed over `path`. Destroyed without a Commit, or after any failure, it
// removes the temporary and leaves `path` as it was.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();

  // False with a one-line reason when the temporary cannot be made. `mode`: the permissions the
  // file ends with (POSIX; the temporary is private until then), or -1 for a new file's (0666 less
  // the umask).
  bool Open(const std::string& path, std::string* error, int mode = -1);
  // False (and every later call false) once a write fails.
  bool Write(const void* data, size_t size);
  // Flushes the bytes to disk, renames the temporary over the target and flushes its folder.
  bool Commit(std::string* error);

 private:
  void Discard();
  // The system's halves: one try at making temp_ (1 made, 0 its name is taken, -1 it cannot be
  // made), and one write of at most `size` bytes (how many, or -1).
  int TryCreate();
  long WriteSome(const uint8_t* data, size_t size);

  std::string path_, temp_;
  bool open_ = false;
  bool failed_ = false;
  int mode_ = -1;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// `bytes` as the whole of `path`, through a ReplacingFile. `modeFrom`, when not empty, names the
// file whose permissions the new one takes (a patched program stays executable). False with a
// one-line reason; the target is then untouched.
bool WriteFileReplacing(const std::string& path, const uint8_t* data, size_t size,
                        const std::string& modeFrom, std::string* error);
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        const std::string& modeFrom, std::string* error);
// The same with a new file's permissions and no reason given.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// A file written as a stream as it goes (a device trace, larger than is worth holding in memory):
// created or emptied at `path`, binary, opened through the wide API on Windows. Not whole or
// nothing: a run that fails part-way leaves what it wrote. Null on failure, errno set.
std::FILE* CreateStreamFile(const std::string& path);

#ifdef _WIN32
// A UTF-8 path as the wide string the Windows file calls take.
std::wstring WidePath(const std::string& path);
#endif

}  // namespace tools
