// logo.h -- the logo picture: the word of data/art/logo.txt in slanted chrome letters
// with a bevel and a dark outline, on the black colour key.
#pragma once

#include "tools/makeart/picture.h"
#include "tools/makeart/shapes.h"

namespace tools {

constexpr int kLogoWidth = 448;
constexpr int kLogoHeight = 88;

ArtPicture BuildLogo(const LogoDesign& design);

}  // namespace tools
