// signature.h -- the signature picture: the group's tag from data/art/signature.txt,
// letters coloured by row with a dark outline, on the key (84, 92, 120).
#pragma once

#include <string>

#include "tools/makeart/picture.h"

namespace tools {

constexpr int kSignatureWidth = 40;
constexpr int kSignatureHeight = 8;
constexpr uint32_t kSignatureKey = 0x545C78;

bool BuildSignature(const std::string& text, ArtPicture* picture, std::string* error);

}  // namespace tools
