// main.cpp -- makeart: builds the show's six pictures from the designs in data/art
// and writes them as GIF87a files (and, on request, PNG previews).
//
//   makeart --out data/assets [--src data/art] [--preview DIR]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/makeart/picture_set.h"
#include "tools/common/gif_writer.h"

int main(int argc, char** argv) {
  std::string out, src = "data/art", preview;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--out") && hasValue) {
      out = argv[++i];
    } else if (!std::strcmp(argv[i], "--src") && hasValue) {
      src = argv[++i];
    } else if (!std::strcmp(argv[i], "--preview") && hasValue) {
      preview = argv[++i];
    } else {
      std::fprintf(stderr, "usage: makeart --out DIR [--src DIR] [--preview DIR]\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: makeart --out DIR [--src DIR] [--preview DIR]\n");
    return 2;
  }
  std::vector<tools::GeneratedPicture> pictures;
  std::string error;
  if (!tools::BuildShowPictures(src, &pictures, &error)) {
    std::fprintf(stderr, "makeart: %s\n", error.c_str());
    return 1;
  }
  for (const tools::GeneratedPicture& picture : pictures) {
    const std::string path = out + "/" + picture.name + ".gif";
    const std::vector<uint8_t> bytes = tools::EncodePicture(picture);
    if (bytes.empty() || !tools::WriteFile(path, bytes)) {
      std::fprintf(stderr, "makeart: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  if (!preview.empty() && !tools::WriteArtPreviews(pictures, preview, &error)) {
    std::fprintf(stderr, "makeart: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
