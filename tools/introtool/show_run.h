// show_run.h -- one headless run of the whole show, for the commands that need its frames
// (show itself, and the text preview sheet).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/show.h"
#include "platform/headless/headless_window.h"

namespace tools {

// Receives the picture of each Render call it wants (640 x 480 A8R8G8B8, pitch in pixels).
class ShowFrameSink {
 public:
  virtual ~ShowFrameSink() = default;
  virtual bool WantsPass(int64_t pass) const = 0;
  virtual void TakeFrame(int64_t pass, const uint32_t* pixels, int width, int height, int pitchPixels) = 0;
};

// How a run ended, for what its host would do next.
struct ShowEnding {
  bool throughPages = false;  // Show::EndedThroughPages
  std::string choices;        // Show::Choices
};

// Runs a show for `frames` passes under `keys`, with `content` (texts, pictures, song, ring; each
// left empty: the program's own), the device trace into `trace` when it is given. The show's
// result: 0 or -1; how it ended into `ending` when given.
int RunHeadlessShow(int64_t frames, const std::vector<headless::KeyHold>& keys,
                    const app::ShowContent& content, std::FILE* trace, ShowFrameSink* sink,
                    ShowEnding* ending = nullptr);

}  // namespace tools
