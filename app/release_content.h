// release_content.h -- a release pack (data/release_pack.h) checked the way the show will use
// it: each picture a GIF the show's decoder reads at exactly its slot's size, the song a module
// the player takes, the ring text of its fixed length. A pack that fails any of it is not used
// at all: the show then draws and plays everything of its own, and says why in one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/show.h"
#include "data/release_pack.h"

namespace app {

// The pictures a release may bring, with the slot each fills, in this order.
enum ReleasePicture : int {
  kReleaseLogo = 0,
  kReleaseSignature,
  kReleaseFont8,
  kReleaseFont12,
  kReleaseFont16,
  kReleaseBalls,
  kReleasePictureCount
};
struct ReleasePictureSlot {
  int packEntry;     // data::kPackLogo ... data::kPackBalls
  int pictureIndex;  // in gfx::kEmbeddedPictures
  int width, height;
};
extern const ReleasePictureSlot kReleasePictureSlots[kReleasePictureCount];

// How many of `bytes` are a picture the show draws in a width x height slot: the GIF layout
// (gfx/gif/gif_layout.h) of that size, walked to its trailer, whose LZW data the decoder reads
// to its end code. 0 with the reason in `why` ("is 440x88; it must be 448x88") when it is not.
size_t ShowPictureExtent(core::ByteView bytes, int width, int height, std::string* why);

// Whether `bytes` are exactly such a picture, nothing after its trailer: what a release pack's
// picture entry must be.
bool IsShowPicture(core::ByteView bytes, int width, int height, std::string* why);

enum class ReleaseState { kNone, kUsed, kDamaged };

// Puts the pack that ends `bytes` (a program file's tail, or the page's pack) into `content`:
// kUsed with the pack's pictures, song and ring in place (views into `bytes`, which must outlive
// the show); kNone when there is no pack; kDamaged with one line in `why` and `content` left as
// it was when anything in it is wrong.
ReleaseState UseReleasePack(const uint8_t* bytes, size_t size, ShowContent* content, std::string* why);

// The one line a program gives for a damaged pack: the reason, and that it goes on with its own.
std::string DamagedReleaseLine(const std::string& why);

// The title in the program's own text block (a release's, once the kit has patched it), up to
// its first NUL and at most the title's field.
std::string ProgramTitle();

}  // namespace app
