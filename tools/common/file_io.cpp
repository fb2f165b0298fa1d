// file_io.cpp -- bounded reads of regular files and whole-or-nothing writes, over POSIX
// descriptors or the Windows wide API.
#include "tools/common/file_io.h"

#include <cerrno>
#include <cstring>
#include <random>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tools {
namespace {

std::string Quote(const std::string& path) { return "'" + path + "'"; }

// The division loses nothing, because each FileLimit is a multiple of kMiB: 16777216 bytes print
// as 16 MiB.
std::string TooLarge(const std::string& path, size_t limit) {
  return path + ": larger than " + std::to_string(limit / kMiB) + " MiB";
}

#ifdef _WIN32
// find_last_of takes these as a set, so on Windows the later of either separator ends the folder
// part. Elsewhere a backslash is an ordinary character of a file name.
constexpr char kSeparators[] = "/\\";
#else
constexpr char kSeparators[] = "/";
#endif

// The folder part of `path`, with its separator ("" for a bare name).
std::string FolderOf(const std::string& path) {
  // "out/logo.gif" gives "out/" and "/logo.gif" gives "/", so a file name can be appended
  // directly, also for a bare name.
  const size_t slash = path.find_last_of(kSeparators);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Two 32-bit draws make one 64-bit value, spelt as 16 hex digits with the lowest four bits first:
// 0x1F would start "f1" and go on with zeros.
std::string RandomSuffix() {
  std::random_device device;
  const uint64_t value = (uint64_t{device()} << 32) ^ device();
  char text[17];
  for (int i = 0; i < 16; ++i) text[i] = "0123456789abcdef"[(value >> (i * 4)) & 15];
  text[16] = '\0';
  return text;
}

// Takes the error the last failed system call left behind, so it has to run before another call,
// even a close, can replace it.
std::string SystemReason() {
#ifdef _WIN32
  const DWORD code = GetLastError();
  char text[256] = {};
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                     sizeof text, nullptr) == 0) {
    return "error " + std::to_string(code);
  }
  std::string reason = text;
  // System messages end in a full stop and a line break; both go, since the reason is put into a
  // one-line message.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
    reason.pop_back();
  return reason;
#else
  return std::strerror(errno);
#endif
}

// Reads through `readSome` (a read of at most N bytes: how many it read, 0 at the end, -1 on an
// error) until the end, or until more than `limit` bytes came (a file that grew while read).
template <typename ReadSome>
bool ReadUpTo(ReadSome readSome, const std::string& path, size_t limit, std::vector<uint8_t>* bytes,
              std::string* error) {
  uint8_t chunk[65536];
  for (;;) {
    const long got = readSome(chunk, sizeof chunk);
    if (got < 0) {
      *error = "cannot read " + Quote(path) + ": " + SystemReason();
      return false;
    }
    if (got == 0) return true;
    // Checked before the append, so `bytes` never exceeds the limit. With 1 MiB, sixteen full
    // chunks (1048576 bytes) are accepted and one byte more is refused. The count includes what
    // `bytes` already held, so callers clear it first.
    if (bytes->size() + static_cast<size_t>(got) > limit) {
      *error = TooLarge(path, limit);
      return false;
    }
    bytes->insert(bytes->end(), chunk, chunk + got);
  }
}

}  // namespace

#ifdef _WIN32

std::wstring WidePath(const std::string& path) {
  // The first call only measures. As the length is passed explicitly, the count has no terminator
  // in it; the wstring supplies its own. An empty path counts 0 and stays empty.
  const int count = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(count), L'\0');
  if (count > 0) MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), &wide[0], count);
  return wide;
}

bool ReadBoundedFile(const std::string& path, FileKind kind, std::vector<uint8_t>* bytes,
                     std::string* error) {
  const size_t limit = FileLimit(kind);
  bytes->clear();
  // Others may rename or delete the file while it is read, but not open it for writing; if someone
  // already has it open for writing, this open fails.
  HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A folder cannot be opened without backup semantics: say what it is.
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    *error = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                 ? path + ": not a regular file"
                 : "cannot open " + Quote(path) + ": " + SystemReason();
    return false;
  }
  LARGE_INTEGER size;
  bool ok = true;
  // Pipes and consoles open successfully too, so the type is checked before the first read, which
  // could wait on them.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    *error = path + ": not a regular file";
    ok = false;
  } else if (GetFileSizeEx(file, &size) && static_cast<uint64_t>(size.QuadPart) > limit) {
    *error = TooLarge(path, limit);
    ok = false;
  }
  // The size check above only saves a useless read. If the size could not be had, or the file
  // grows, ReadUpTo still enforces the limit on the bytes that arrive.
  ok = ok && ReadUpTo(
                 [file](uint8_t* into, size_t most) -> long {
                   DWORD got = 0;
                   return ReadFile(file, into, static_cast<DWORD>(most), &got, nullptr)
                              ? static_cast<long>(got)
                              : -1;
                 },
                 path, limit, bytes, error);
  CloseHandle(file);
  // A read that failed part-way has already appended chunks; the caller gets an empty vector
  // rather than a truncated file.
  if (!ok) bytes->clear();
  return ok;
}

#else

bool ReadBoundedFile(const std::string& path, FileKind kind, std::vector<uint8_t>* bytes,
                     std::string* error) {
  const size_t limit = FileLimit(kind);
  bytes->clear();
  // Without O_NONBLOCK opening a FIFO would wait for a writer; links are followed, but what
  // the descriptor ends up on is checked before a byte is read.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + Quote(path) + ": " + SystemReason();
    return false;
  }
  struct stat info;
  bool ok = true;
  if (fstat(fd, &info) != 0) {
    *error = "cannot read " + Quote(path) + ": " + SystemReason();
    ok = false;
  } else if (!S_ISREG(info.st_mode)) {
    *error = path + ": not a regular file";
    ok = false;
  } else if (static_cast<uint64_t>(info.st_size) > limit) {
    *error = TooLarge(path, limit);
    ok = false;
  }
  // Reserved only after the checks, so a huge reported size cannot cause a huge allocation. The
  // size is just a hint: reading goes on until the end of the file.
  if (ok) bytes->reserve(static_cast<size_t>(info.st_size));
  ok = ok && ReadUpTo(
                 [fd](uint8_t* into, size_t most) -> long {
                   ssize_t got;
                   // A signal can interrupt the read before any byte arrives; that is a reason to
                   // try again, not an error.
                   do got = read(fd, into, most);
                   while (got < 0 && errno == EINTR);
                   return static_cast<long>(got);
                 },
                 path, limit, bytes, error);
  // Closed only after the messages above are built, because close may change the errno they
  // report.
  close(fd);
  if (!ok) bytes->clear();
  return ok;
}

#endif

bool ReadBoundedText(const std::string& path, FileKind kind, std::string* text, std::string* error) {
  std::vector<uint8_t> bytes;
  // `text` is replaced only on success, and then byte for byte, with no conversion of line ends or
  // encoding.
  if (!ReadBoundedFile(path, kind, &bytes, error)) return false;
  text->assign(bytes.begin(), bytes.end());
  return true;
}

// After a successful Commit nothing is open and temp_ is empty, so this does nothing.
ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Open(const std::string& path, std::string* error, int mode) {
  // Opening again abandons a write that was not committed, its temporary included.
  Discard();
  path_ = path;
  failed_ = false;
  mode_ = mode;
  const std::string base = path.substr(FolderOf(path).size());
  // Only a taken name (0) is worth another random suffix; any other failure (-1) would repeat, so
  // it ends the loop at once.
  for (int attempt = 0; attempt < 16; ++attempt) {
    // For "out/logo.gif" this is "out/.logo.gif.", 16 hex digits and ".partial". It lies in the
    // target's own folder because a rename cannot cross file systems.
    temp_ = FolderOf(path) + "." + base + "." + RandomSuffix() + ".partial";
    const int made = TryCreate();
    if (made > 0) {
      open_ = true;
      return true;
    }
    if (made < 0) break;
  }
  *error = "cannot create " + Quote(path) + ": " + SystemReason();
  // The last name tried may be a file that belongs to someone else; forgetting it keeps Discard
  // from deleting that file.
  temp_.clear();
  return false;
}

bool ReplacingFile::Write(const void* data, size_t size) {
  if (!open_ || failed_) return false;
  const uint8_t* at = static_cast<const uint8_t*>(data);
  // The system may take fewer bytes than offered, so the rest is offered again. A size of 0
  // succeeds without a call.
  while (size > 0) {
    const long wrote = WriteSome(at, size);
    // Zero counts as a failure too, or the loop could spin without progress.
    if (wrote <= 0) {
      failed_ = true;
      return false;
    }
    at += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

#ifdef _WIN32

int ReplacingFile::TryCreate() {
  HANDLE handle = CreateFileW(WidePath(temp_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    handle_ = handle;
    return 1;
  }
  // Both codes mean the name is taken, which lets Open try another.
  return GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS ? 0 : -1;
}

long ReplacingFile::WriteSome(const uint8_t* data, size_t size) {
  DWORD wrote = 0;
  // At most 1 GiB a call, so that the count fits both DWORD and Windows' 32-bit long; 3 GiB takes
  // at least three rounds of the loop in Write.
  const DWORD most = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  return ::WriteFile(static_cast<HANDLE>(handle_), data, most, &wrote, nullptr) ? static_cast<long>(wrote)
                                                                                : -1;
}

bool ReplacingFile::Commit(std::string* error) {
  bool ok = open_ && !failed_ && FlushFileBuffers(static_cast<HANDLE>(handle_));
  // The handle was opened without sharing, so it must be closed before the file can be renamed.
  if (open_) CloseHandle(static_cast<HANDLE>(handle_));
  open_ = false;
  ok = ok && MoveFileExW(WidePath(temp_).c_str(), WidePath(path_).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) {
    *error = "cannot write " + Quote(path_) + ": " + SystemReason();
    Discard();
    return false;
  }
  // The temporary's name is gone after the rename; clearing it leaves Discard nothing to delete.
  temp_.clear();
  return true;
}

void ReplacingFile::Discard() {
  // Closing comes first: Windows refuses to delete a file held open without delete sharing.
  if (open_) CloseHandle(static_cast<HANDLE>(handle_));
  open_ = false;
  if (!temp_.empty()) DeleteFileW(WidePath(temp_).c_str());
  temp_.clear();
}

#else

int ReplacingFile::TryCreate() {
  // O_EXCL with O_CREAT never opens through an existing name, link or not. A new file's mode
  // comes from the umask at creation; a given one is set once the file is whole.
  fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_ < 0 ? 0666 : 0600);
  if (fd_ >= 0) return 1;
  return errno == EEXIST ? 0 : -1;
}

long ReplacingFile::WriteSome(const uint8_t* data, size_t size) {
  ssize_t wrote;
  do wrote = write(fd_, data, size);
  while (wrote < 0 && errno == EINTR);
  return static_cast<long>(wrote);
}

bool ReplacingFile::Commit(std::string* error) {
  bool ok = open_ && !failed_;
  std::string reason = "a write failed";
  // The mode is set before fsync, so the flush covers it as well as the data, and before the
  // rename, so the target never appears with the temporary's private mode. fchmod is not subject
  // to the umask.
  if (ok && ((mode_ >= 0 && fchmod(fd_, static_cast<mode_t>(mode_)) != 0) || fsync(fd_) != 0)) {
    reason = SystemReason();
    ok = false;
  }
  // close can report a write error that was delayed until now. It runs even after an earlier
  // failure, but `ok` is tested last so that the first reason is kept.
  if (open_ && close(fd_) != 0 && ok) {
    reason = SystemReason();
    ok = false;
  }
  open_ = false;
  fd_ = -1;
  // rename swaps the name in one step: whoever opens the path finds the old file or the new one,
  // and a reader of the old one keeps it.
  if (ok && rename(temp_.c_str(), path_.c_str()) != 0) {
    reason = SystemReason();
    ok = false;
  }
  if (!ok) {
    *error = "cannot write " + Quote(path_) + ": " + reason;
    Discard();
    return false;
  }
  temp_.clear();
  // The rename is on disk only once the folder is.
  const std::string folder = FolderOf(path_);
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The target is already the new file here, so failing to open or flush the folder does not turn
  // the result into a failure.
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

void ReplacingFile::Discard() {
  if (open_) close(fd_);
  open_ = false;
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

#endif

bool WriteFileReplacing(const std::string& path, const uint8_t* data, size_t size,
                        const std::string& modeFrom, std::string* error) {
  int mode = -1;
#ifndef _WIN32
  if (!modeFrom.empty()) {
    // stat follows links, so the permissions are those of the file itself; a mode of 04755 becomes
    // 0755 below.
    struct stat info;
    if (stat(modeFrom.c_str(), &info) != 0) {
      *error = "cannot read " + Quote(modeFrom) + ": " + SystemReason();
      return false;
    }
    // Never the set-id bits: a patched copy is someone else's program.
    mode = static_cast<int>(info.st_mode & 0777);
  }
#else
  (void)modeFrom;
#endif
  // Each early return below destroys this object, which removes the temporary.
  ReplacingFile file;
  if (!file.Open(path, error, mode)) return false;
  if (!file.Write(data, size)) {
    *error = "cannot write " + Quote(path) + ": " + SystemReason();
    return false;
  }
  return file.Commit(error);
}

bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        const std::string& modeFrom, std::string* error) {
  return WriteFileReplacing(path, bytes.data(), bytes.size(), modeFrom, error);
}

std::FILE* CreateStreamFile(const std::string& path) {
#ifdef _WIN32
  // Binary mode keeps Windows from writing each "\n" as "\r\n".
  return _wfopen(WidePath(path).c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The call writes its reason through the pointer on failure, so it needs a real string even
  // though nobody reads it.
  std::string ignored;
  return WriteFileReplacing(path, bytes, std::string(), &ignored);
}

}  // namespace tools
