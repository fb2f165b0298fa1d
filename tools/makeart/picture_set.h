// picture_set.h -- the six pictures of the show, built from the readable sources in data/art/.
#pragma once

#include <string>
#include <vector>

#include "tools/common/embedded_text.h"
#include "tools/makeart/picture.h"

namespace tools {

struct GeneratedPicture {
  std::string name;   // file name without ".gif"
  int alphaMode = 0;  // the mode the show loads it with (from the show's picture table)
  IndexedPicture picture;
};

// The designs of data/art as they were when the program was built (generated from that folder).
extern const EmbeddedText kBuiltInDesigns[];

// Builds all six in the show's load order: logo, balls, font8, font12, font16, signature.
// `sourceDir` holds the design files (data/art); empty, the designs built in are used. `word`,
// when given, is spelt by the logo in place of the design's word. False with a message on a
// design error.
bool BuildShowPictures(const std::string& sourceDir, std::vector<GeneratedPicture>* pictures,
                       std::string* error, const std::string& word = "");

// The GIF87a bytes of a picture, as committed in data/assets/.
std::vector<uint8_t> EncodePicture(const GeneratedPicture& picture);

// Preview PNGs into `dir`: each picture enlarged, each after its alpha mode over a dark
// background, and a mock-up of the pictures as the show draws them.
bool WriteArtPreviews(const std::vector<GeneratedPicture>& pictures, const std::string& dir,
                      std::string* error);

}  // namespace tools
