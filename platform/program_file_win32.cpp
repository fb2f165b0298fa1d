// program_file_win32.cpp -- the program's own file by its module path: its size, its headers
// (a signed program's pack ends where its signature starts), then the trailer, then the pack,
// each read at its position.
// clang-format off
#include "core/pe_signature.h"
#include "core/release_trailer.h"
#include "platform/program_file.h"

#include <windows.h>

#include <algorithm>
// clang-format on

namespace dx {
namespace {

// SetFilePointerEx sets the handle's position once, and each ReadFile moves it on by what it read,
// so only the pointer and the count are updated in the loop.
bool ReadAt(HANDLE file, uint8_t* out, size_t size, uint64_t offset) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) return false;
  while (size > 0) {
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so larger reads go in pieces of at most 1 GiB: 2.5 GiB takes
    // at least three calls.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    // At the end of the file ReadFile succeeds with zero bytes, which must count as failure or the
    // loop would spin forever.
    if (!ReadFile(file, out, want, &got, nullptr) || got == 0) return false;
    out += got;
    size -= got;
  }
  return true;
}

}  // namespace

bool ReadProgramReleasePack(std::vector<uint8_t>* pack, std::string* why) {
  pack->clear();
  // Long paths: the buffer grows until the whole name fits.
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      *why = "cannot find the program's own file";
      return false;
    }
    if (length < path.size()) break;
    path.resize(path.size() * 2);
  }
  HANDLE file = CreateFileW(path.data(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *why = "cannot open the program's own file";
    return false;
  }
  LARGE_INTEGER size;
  uint8_t trailer[core::kReleaseTrailerSize];
  core::ReleaseTrailer fields{};
  bool ok = GetFileSizeEx(file, &size) != 0;
  const uint64_t fileSize = ok ? static_cast<uint64_t>(size.QuadPart) : 0;
  // Signed after it was patched: the pack ends before the certificate table and its padding.
  uint64_t end = fileSize;
  uint8_t head[core::kPeHeadBytes];
  const size_t headSize = static_cast<size_t>(std::min<uint64_t>(fileSize, sizeof head));
  core::PeSignature signature;
  if (ok && ReadAt(file, head, headSize, 0) && core::FindPeSignature(head, headSize, fileSize, &signature)) {
    uint8_t before[core::kPeTableAlignment - 1];
    const size_t count = static_cast<size_t>(std::min<uint64_t>(signature.tableAt, sizeof before));
    ok = ReadAt(file, before, count, signature.tableAt - count);
    if (ok) end = core::SignedContentEnd(signature, before, count);
  }
  if (ok && end >= sizeof trailer) {
    ok = ReadAt(file, trailer, sizeof trailer, end - sizeof trailer);
    if (ok && core::ReadReleaseTrailer(trailer, &fields)) {
      const uint64_t entries = std::min<uint64_t>(
          {fields.length, end - sizeof trailer, static_cast<uint64_t>(core::kMaxReleasePackBytes)});
      pack->resize(static_cast<size_t>(entries) + sizeof trailer);
      ok = ReadAt(file, pack->data(), pack->size(), end - pack->size());
    }
  }
  CloseHandle(file);
  if (!ok) {
    pack->clear();
    *why = "cannot read the program's own file";
  }
  return ok;
}

}  // namespace dx
