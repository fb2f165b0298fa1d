// release_source.cpp -- a release file, or the program's own pack, as the content of a show.
#include "tools/introtool/release_source.h"

#include <cstdio>

#include "app/release_content.h"
#include "platform/program_file.h"
#include "tools/releasekit/kit_files.h"

namespace tools {

// Empties the content, then fills it from the named file or, with no name, from the program's own
// pack. Only a named file can make this return false; a damaged pack is reported and the result is
// still true, with empty content. The source must outlive every use of its content.
bool ChooseRelease(const std::string& file, const std::string& prefix, ReleaseSource* source) {
  source->content = app::ShowContent();
  if (!file.empty()) {
    std::string report;
    const bool ok = LoadRelease(file, &source->release, &report);
    std::fputs(report.c_str(), stderr);
    if (ok) source->content = ShowContentOf(source->release);
    return ok;
  }
  std::string why;
  if (!dx::ReadProgramReleasePack(&source->pack, &why) ||
      app::UseReleasePack(source->pack.data(), source->pack.size(), &source->content, &why) ==
          app::ReleaseState::kDamaged) {
    std::fprintf(stderr, "%s: %s\n", prefix.c_str(), app::DamagedReleaseLine(why).c_str());
    // Drops whatever was set from the pack before the damage was found.
    source->content = app::ShowContent();
  }
  return true;
}

}  // namespace tools
