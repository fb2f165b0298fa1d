// program_start_win32.cpp -- the hand-over by CreateProcessW: the command line quoted for the
// started program's C runtime, UTF-16 throughout so that any name and argument goes as given.
// clang-format off
#include "core/windows_command_line.h"
#include "platform/program_start.h"

#include <windows.h>
// clang-format on

namespace dx {
namespace {

// Finds the target beside this program's own file, checks it, and starts it as a separate process.
// Paths and arguments arrive as UTF-8, are widened for the system calls and narrowed again for the
// path reported back. StartFromOwnFolder sets the environment variable in this process just before
// the start, so the new one inherits it. words must hold at least the program's name.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0)
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], length);
  return out;
}

// The reverse of Wide, in the same two calls: one measures, the next fills. A failed conversion
// gives an empty string.
std::string Narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string out(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], length, nullptr,
                        nullptr);
  return out;
}

// The system's own words for an error, on one line.
std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer to its own buffer in text, hence the cast and
  // the LocalFree below.
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string out = text ? text : "";
  if (text) LocalFree(text);
  // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
  // is denied".
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
    out.pop_back();
  return out.empty() ? "error " + std::to_string(code) : out;
}

}  // namespace

bool StartFromOwnFolder(const std::vector<std::string>& words, const char* variable, const std::string& value,
                        std::string* path, std::string* why) {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, &self[0], static_cast<DWORD>(self.size()));
    if (length == 0) {
      *why = "cannot find the program's own folder";
      return false;
    }
    // A name that fits returns its length without the terminator, so less than the size; a cut one
    // returns the full size, and the buffer doubles, 260 to 520 and so on.
    if (length < self.size()) {
      self.resize(length);
      break;
    }
    self.resize(self.size() * 2);
  }
  // Keeps the last separator, so the relative name can be appended directly.
  self.erase(self.find_last_of(L"\\/") + 1);
  std::wstring target = self + Wide(words[0]);
  for (wchar_t& c : target) {
    if (c == L'/') c = L'\\';
  }
  *path = Narrow(target);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Read at once, before another system call can replace it.
    const DWORD code = GetLastError();
    *why = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? "not found" : SystemMessage(code);
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    *why = "not a file";
    return false;
  }
  std::vector<std::string> arguments = words;
  // The started program sees its full path as its first argument, not the relative name.
  arguments[0] = *path;
  std::wstring commandLine = Wide(core::WindowsCommandLine(arguments));
  if (!SetEnvironmentVariableW(Wide(variable).c_str(), Wide(value).c_str())) {
    *why = SystemMessage(GetLastError());
    return false;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The full path goes in as the application name, so no search takes place. The command line must
  // be a writable buffer, as CreateProcessW may change it.
  if (!CreateProcessW(target.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      nullptr, nullptr, &startup, &process)) {
    const DWORD code = GetLastError();
    *why = code == ERROR_BAD_EXE_FORMAT ? "not executable" : SystemMessage(code);
    return false;
  }
  // Closing both handles only gives up this process's hold on them; the started program runs on.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace dx
