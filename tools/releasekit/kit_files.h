// kit_files.h -- the release kit's file layer: reading a release file and the files it names
// (relative to its folder) through the tools' bounded reader (tools/common/file_io.h, which also
// writes patched programs whole or not at all). Everything below it works on bytes in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/releasekit/release.h"

namespace tools {

// The file that rewriting `path` in place must change: the end of its chain of symbolic links
// (the link itself stays a link), or `path` itself.
std::string InPlaceTarget(const std::string& path);

// The release file's bytes in `text` and each file it names, read relative to its folder, in
// `files` (one that cannot be read is left out: the check names it, with the reason kept in
// `refusals` when given). False when the release file itself cannot be read.
bool ReadReleaseFiles(const std::string& path, std::string* text, ReleaseFiles* files, std::string* error,
                      FileRefusals* refusals = nullptr);

// A release for show, music and preview: the release format (read with its files and checked)
// or a raw 2616-byte block (texts only). Problems go into `report` as FILE:LINE lines; false
// when the release cannot be used.
bool LoadRelease(const std::string& path, Release* release, std::string* report);

// `name` as a release file that lives in `folder` names it: relative to that folder when it can
// be, with forward slashes.
std::string NameFrom(const std::string& folder, const std::string& name);

}  // namespace tools
