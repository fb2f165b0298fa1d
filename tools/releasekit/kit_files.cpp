// kit_files.cpp -- files in and out for the release kit.
#include "tools/releasekit/kit_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "tools/common/file_io.h"

namespace tools {

namespace fs = std::filesystem;

// symlink_status looks at the link itself, so a regular file or a path that does not exist yet
// comes back in the caller's own spelling. A link that loops or whose target is missing makes
// canonical set `code`, and then too `path` is returned.
std::string InPlaceTarget(const std::string& path) {
  std::error_code code;
  if (!fs::is_symlink(fs::symlink_status(fs::u8path(path), code))) return path;
  const fs::path target = fs::canonical(fs::u8path(path), code);
  return code ? path : target.u8string();
}

bool ReadReleaseFiles(const std::string& path, std::string* text, ReleaseFiles* files, std::string* error,
                      FileRefusals* refusals) {
  if (!ReadBoundedText(path, FileKind::kReleaseText, text, error)) return false;
  // Cleared only once the release file has been read: when that read fails, both maps still hold
  // what the caller passed in.
  files->clear();
  if (refusals) refusals->clear();
  const fs::path folder = fs::u8path(path).parent_path();
  for (const std::string& name : NamedFiles(*text)) {
    std::vector<uint8_t> file;
    std::string refused;
    // A picture or a song: the name does not say which, and one limit serves both. Names in the
    // release file are UTF-8, and so are the file layer's paths.
    static_assert(FileLimit(FileKind::kPicture) == FileLimit(FileKind::kSong), "one limit for a named file");
    if (ReadBoundedFile((folder / fs::u8path(name)).u8string(), FileKind::kPicture, &file, &refused)) {
      (*files)[name] = std::move(file);
    } else if (refusals) {
      (*refusals)[name] = refused;
    }
  }
  return true;
}

bool LoadRelease(const std::string& path, Release* release, std::string* report) {
  *release = Release();
  std::string text, error;
  ReleaseFiles files;
  FileRefusals refusals;
  if (!ReadReleaseFiles(path, &text, &files, &error, &refusals)) {
    *report = error + "\n";
    return false;
  }
  // Size and separators must both match: a release text that happens to be exactly as long as a
  // block still goes to the checker.
  if (text.size() == static_cast<std::size_t>(menu::kTextBlockSize) &&
      HasSeparators(reinterpret_cast<const uint8_t*>(text.data()))) {
    std::copy(text.begin(), text.end(), release->block.begin());
    return true;
  }
  std::vector<Problem> problems;
  // Problems are formatted whichever way the check went, so the return value is the verdict, not
  // an empty report.
  const bool ok = CheckRelease(text, files, release, &problems, &refusals);
  *report = FormatProblems(path, problems);
  return ok;
}

std::string NameFrom(const std::string& folder, const std::string& name) {
  std::error_code code;
  const fs::path base = folder.empty() ? fs::current_path(code) : fs::path(folder);
  // With folder /a/kit, /a/art/logo.gif becomes ../art/logo.gif. Where no relative path exists, as
  // between two Windows drives, proximate gives the path itself.
  const fs::path relative = fs::proximate(fs::path(name), base, code);
  return (code ? fs::path(name) : relative).generic_u8string();
}

}  // namespace tools
