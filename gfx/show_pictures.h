// show_pictures.h -- the six pictures the show loads, in load order, with the alpha
// mode each is loaded with. The show and introtool's export read the same table.
#pragma once

#include <cstddef>

#include "gfx/image_texture.h"

namespace gfx {

struct EmbeddedPicture {
  const char* name;
  const unsigned char* data;
  const std::size_t* size;
  AlphaMode alphaMode;
};

constexpr int kEmbeddedPictureCount = 6;
// logo, balls, font8, font12, font16, signature.
extern const EmbeddedPicture kEmbeddedPictures[kEmbeddedPictureCount];

}  // namespace gfx
