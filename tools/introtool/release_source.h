// release_source.h -- which release a show or a music render uses: the one a --release FILE
// names, else the pack this very program carries (a patched introtool shows and plays what the
// patched intro does), else none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/show.h"
#include "tools/releasekit/release.h"

namespace tools {

struct ReleaseSource {
  Release release;            // from --release FILE
  std::vector<uint8_t> pack;  // this program's own pack
  app::ShowContent content;   // views into the two above
};

// From `file` (the release format or a raw block; its problems on standard error as FILE:LINE
// lines) when it is not empty, else from the program's own pack (a damaged one named on
// standard error as "PREFIX: ..." and not used). False when `file` cannot be used.
bool ChooseRelease(const std::string& file, const std::string& prefix, ReleaseSource* source);

}  // namespace tools
