// main_win32.cpp -- the show on Windows: a Win32 window and keyboard, the Direct3D 8 device,
// DirectSound; when the show ends through its pages, the program the release's start line
// names is started and this one ends.
// clang-format off
// Our headers first: they name constants that the platform headers define as macros.
#include "app/hand_over.h"
#include "app/intro_options.h"
#include "app/release_content.h"
#include "app/show.h"
#include "platform/platform.h"
#include "platform/program_file.h"
#include "platform/win32/d3d8_render_system.h"
#include "platform/win32/dsound_system.h"
#include "platform/win32/win32_window_system.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>
// clang-format on

namespace {

dx::RenderSystem* CreateRenderSystem(void*, uint32_t sdkVersion) {
  return win32::Direct3DCreate8(sdkVersion);
}

// A window program has no console of its own: a line goes to the handle the caller handed over
// (a pipe or a file), else to the console of the prompt it was started from (which has shown its
// next prompt already). False when there is neither.
bool WriteWhereSeen(DWORD handle, const std::string& line) {
  DWORD written = 0;
  HANDLE out = GetStdHandle(handle);
  if (out != nullptr && out != INVALID_HANDLE_VALUE &&
      WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) {
    return true;
  }
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    out = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    const bool shown = out != INVALID_HANDLE_VALUE &&
                       WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (shown) return true;
  }
  return false;
}

// The arguments after the program's name, as the C runtime splits the command line (quotes
// group words), in UTF-8.
std::vector<std::string> CommandArguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, words[i], -1, nullptr, 0, nullptr, nullptr);
    std::string word(size > 0 ? static_cast<size_t>(size) : 1u, '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, words[i], -1, &word[0], size, nullptr, nullptr);
    word.resize(word.size() - 1);
    arguments.push_back(word);
  }
  LocalFree(words);
  return arguments;
}

// The help, the version or a refusal where it is seen, else in a message box.
void ShowAnswer(const app::IntroAnswer& answer) {
  std::string lines;
  for (const char c : answer.text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  if (!WriteWhereSeen(answer.isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE, lines)) {
    MessageBoxA(nullptr, answer.text.c_str(), "intro",
                MB_OK | (answer.isError ? MB_ICONWARNING : MB_ICONINFORMATION));
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const app::IntroAnswer answer = app::ReadIntroArguments("intro.exe", CommandArguments());
  if (!answer.startShow) {
    ShowAnswer(answer);
    return answer.status;
  }
  win32::Win32WindowSystem windowSystem(instance);
  dx::PlatformServices platform;
  platform.window = &windowSystem;
  platform.createRenderSystem = &CreateRenderSystem;
  platform.sound = win32::DirectSoundSystem();
  // A release pack after the program's file brings the maker's pictures, song and ring text. A
  // damaged one is named where the user sees it without the show being stopped: on the
  // standard error or the console it was started from; with neither, in a message box once the
  // show has ended (a box over the full-screen show would take the screen from it).
  std::vector<uint8_t> pack;
  std::string why;
  app::ShowContent content;
  std::string damage;
  if (!dx::ReadProgramReleasePack(&pack, &why) ||
      app::UseReleasePack(pack.data(), pack.size(), &content, &why) == app::ReleaseState::kDamaged) {
    damage = "intro: " + app::DamagedReleaseLine(why);
    if (WriteWhereSeen(STD_ERROR_HANDLE, damage + "\r\n")) damage.clear();
  }
  int result = 0;
  bool throughPages = false;
  std::string choices;
  {
    // A failed start-up returns -1: the process exit code is then 0xFFFFFFFF.
    app::Show show(platform, content);
    result = show.Run(instance);
    throughPages = result == 0 && show.EndedThroughPages();
    choices = show.Choices();
  }
  if (!damage.empty()) MessageBoxA(nullptr, damage.c_str(), "intro", MB_OK | MB_ICONWARNING);
  if (!throughPages) return result;
  // The show and its window are gone: the started program gets the screen. Why it could not be
  // started is told as a damaged pack is, where it is seen, else in a box.
  std::string line;
  result = app::HandOver("intro", app::StartWords(content), choices, &line);
  if (!line.empty() && !WriteWhereSeen(STD_ERROR_HANDLE, line + "\r\n")) {
    MessageBoxA(nullptr, line.c_str(), "intro", MB_OK | (result != 0 ? MB_ICONERROR : MB_ICONINFORMATION));
  }
  return result;
}
