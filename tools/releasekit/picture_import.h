// picture_import.h -- a maker's own picture (the logo, the signature, a font, the balls): a PNG (any colour
// type) or a GIF (87a or 89a) of the slot's exact size, its colours reduced to one 256-entry
// palette, its transparent part turned into the key colour the show takes from the top-left
// pixel, written in the one GIF87a layout the show's decoder reads. `makeart import` and the
// release kit both go through here, so their bytes agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The pictures a maker may replace, with the size and alpha mode the show expects.
struct ImportTarget {
  const char* name;
  int width, height;
  int alphaMode;
};
const ImportTarget* FindImportTarget(const std::string& name);

// Decodes a PNG or GIF file's bytes (its first frame) as RGBA; refuses anything larger than
// `maxWidth` x `maxHeight` before decoding it. False with a one-line reason.
bool DecodePicture(const uint8_t* bytes, size_t size, int maxWidth, int maxHeight, int* width, int* height,
                   std::vector<uint8_t>* rgba, std::string* error);

// RGBA pixels (R, G, B, A bytes, rows from the top) into GIF87a bytes for `target`.
// Transparent pixels (alpha < 128) become the key; where there are none, the colour of the
// top-left pixel is the key, as in the show. Fails with a one-line reason (wrong size, a
// top-left pixel that is not the key, a quantiser failure).
bool ImportRgba(const ImportTarget& target, int width, int height, const std::vector<uint8_t>& rgba,
                std::vector<uint8_t>* gif, std::string* error);

// What the reduction did to a picture, for the kit's warnings.
struct ImportReport {
  int partlyTransparent = 0;  // pixels neither clear nor opaque, flattened to one or the other
  double meanChange = 0;      // how far the opaque pixels' colours moved, in steps of 255 of the
  int largestChange = 0;      // channel that moved most: the mean, and the largest
};

// A picture file's bytes into the show's GIF for `target`: DecodePicture, then ImportRgba.
bool ImportPicture(const uint8_t* bytes, size_t size, const ImportTarget& target, std::vector<uint8_t>* gif,
                   ImportReport* report, std::string* error);

}  // namespace tools
