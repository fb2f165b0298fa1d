// kit_files.cpp -- files in and out for the release kit.
#include "tools/releasekit/kit_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tools {
namespace {

namespace fs = std::filesystem;

bool ReadPath(const fs::path& path, std::vector<uint8_t>* bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot read " + path;
    return false;
  }
  bytes->clear();
  uint8_t chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) *error = "cannot read " + path;
  return !failed;
}

bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        const std::string& modeFrom, std::string* error) {
  const std::string temp = path + ".partial";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f != nullptr;
  if (ok) {
    ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
  }
  std::error_code code;
  if (ok) {
    const fs::perms mode = fs::status(modeFrom, code).permissions();
    if (!code) fs::permissions(temp, mode, fs::perm_options::replace, code);
    ok = !code;
  }
  if (ok) {
    fs::rename(temp, path, code);
    ok = !code;
  }
  if (!ok) {
    fs::remove(temp, code);
    *error = "cannot write " + path;
  }
  return ok;
}

std::string InPlaceTarget(const std::string& path) {
  std::error_code code;
  if (!fs::is_symlink(fs::symlink_status(path, code))) return path;
  const fs::path target = fs::canonical(path, code);
  return code ? path : target.string();
}

bool ReadReleaseFiles(const std::string& path, std::string* text, ReleaseFiles* files, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, &bytes, error)) return false;
  text->assign(bytes.begin(), bytes.end());
  files->clear();
  const fs::path folder = fs::path(path).parent_path();
  for (const std::string& name : NamedFiles(*text)) {
    std::vector<uint8_t> file;
    // Names in the release file are UTF-8, whatever the system's own encoding.
    if (ReadPath(folder / fs::u8path(name), &file)) (*files)[name] = std::move(file);
  }
  return true;
}

bool LoadRelease(const std::string& path, Release* release, std::string* report) {
  *release = Release();
  std::string text, error;
  ReleaseFiles files;
  if (!ReadReleaseFiles(path, &text, &files, &error)) {
    *report = error + "\n";
    return false;
  }
  if (text.size() == static_cast<std::size_t>(menu::kTextBlockSize) &&
      HasSeparators(reinterpret_cast<const uint8_t*>(text.data()))) {
    std::copy(text.begin(), text.end(), release->block.begin());
    return true;
  }
  std::vector<Problem> problems;
  const bool ok = CheckRelease(text, files, release, &problems);
  *report = FormatProblems(path, problems);
  return ok;
}

std::string NameFrom(const std::string& folder, const std::string& name) {
  std::error_code code;
  const fs::path base = folder.empty() ? fs::current_path(code) : fs::path(folder);
  const fs::path relative = fs::proximate(fs::path(name), base, code);
  return (code ? fs::path(name) : relative).generic_u8string();
}

}  // namespace tools
