// show.h -- the whole show as one object: a program makes one with its platform services and
// what the show should draw and play, starts it, steps it frame by frame (or runs it to the end)
// and destroys it. Any number of shows may be made one after another in one process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/plain_types.h"
#include "gfx/show_pictures.h"
#include "platform/platform.h"

namespace gfx {
class GifDecoder;
}
namespace app {

class IntroApp;

// What one show draws and plays. Every field left empty means the program's own: the text block
// the release kit rewrites in the program file, the embedded pictures, the embedded song, the
// ring's own text.
struct ShowContent {
  // kTextBlockSize bytes of a text block; the show works on its own copy of them.
  const unsigned char* textBlock = nullptr;
  // GIF pictures in the order of the picture table (logo, balls, three fonts, signature).
  core::ByteView pictures[gfx::kEmbeddedPictureCount];
  // A module of the format the player plays.
  core::ByteView song;
  // The rotating ring's text: exactly 31 characters of the 16-px font.
  core::ByteView ringText;
  // The release's start line (a pack's STRT entry, data/start_entry.h): not the show's but its
  // host's, which starts it when the show has ended through its pages.
  core::ByteView start;
};

class Show {
 public:
  // The services must outlive the show; so must the bytes `content` points at.
  explicit Show(const dx::PlatformServices& services, const ShowContent& content = {});
  ~Show();
  Show(const Show&) = delete;
  Show& operator=(const Show&) = delete;

  // Makes the window, the device and the scene: 0, or -1 when one of them could not be made
  // (the user has been told why).
  int Start(void* instance);
  // One pass of the run loop; false once the show has ended and been torn down.
  bool Step();
  // Start, then every pass until the end: 0 after a normal run, -1 as Start.
  int Run(void* instance);

  // A host without an audio thread (the web page) says so before Start, then polls the music's
  // stream whenever its sound output has played on.
  void SetMusicPolledByHost();
  void PollMusic();

  // After the run: true when the show ended through its pages (the viewer went on from the
  // credits and the exit fade finished), false after ESC, a closed window or a failed start-up.
  bool EndedThroughPages() const;
  // The viewer's choices: one letter per option in menu order, 'Y' for YES and 'N' for NO.
  std::string Choices() const;

  // For a host that maps a pointer onto the menu: the list index of the option row under
  // picture point (x, y), and of the highlighted row, while the menu takes keys; otherwise -1.
  int OptionRowAt(int x, int y) const;
  int HighlightedOptionRow() const;

 private:
  dx::PlatformServices services_;
  std::unique_ptr<gfx::GifDecoder> decoder_;
  std::unique_ptr<IntroApp> app_;
  bool running_ = false;
};

}  // namespace app
