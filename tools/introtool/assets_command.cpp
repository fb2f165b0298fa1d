// assets_command.cpp -- introtool assets: writes out what the program carries inside it, the
// pictures both as stored and as the textures the show makes of them (RGBA, after alpha).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/embedded_assets.h"
#include "gfx/show_pictures.h"
#include "gfx/image_texture.h"
#include "menu/text_block.h"
#include "tools/common/gif_writer.h"
#include "tools/introtool/commands.h"
#include "tools/common/png_writer.h"

namespace tools {

namespace {

bool WriteBytes(const std::string& path, const unsigned char* data, std::size_t size) {
  if (WriteFile(path, std::vector<uint8_t>(data, data + size))) return true;
  std::fprintf(stderr, "introtool: cannot write %s\n", path.c_str());
  return false;
}

// DIR/NAME.gif as embedded and DIR/NAME.png as the show's texture of it.
bool ExportPicture(const EmbeddedPicture& picture, const std::string& dir) {
  const std::string base = dir + "/" + picture.name;
  if (!WriteBytes(base + ".gif", picture.data, *picture.size)) return false;
  ImageTexture texture;
  std::vector<uint32_t> texels;
  if (texture.LoadPixels(picture.data, *picture.size, picture.alphaMode, &texels) != 0) {
    std::fprintf(stderr, "introtool: the embedded %s.gif does not decode\n", picture.name);
    return false;
  }
  if (!WritePng(base + ".png", texture.width, texture.height, texels.data(), texture.width, true)) {
    std::fprintf(stderr, "introtool: cannot write %s.png\n", base.c_str());
    return false;
  }
  return true;
}

}  // namespace

int RunAssetsCommand(int argc, char** argv) {
  std::string dir;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else {
      std::fprintf(stderr, "introtool: assets: unexpected argument '%s'\n", argv[i]);
      return 2;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "introtool: assets needs --out DIR\n");
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "introtool: cannot create %s: %s\n", dir.c_str(), error.message().c_str());
    return 1;
  }

  bool ok = true;
  for (const EmbeddedPicture& picture : kEmbeddedPictures) {
    if (*picture.size == 0) {
      std::fprintf(stderr, "introtool: warning: no %s picture is embedded; skipped\n", picture.name);
      continue;
    }
    ok = ExportPicture(picture, dir) && ok;
  }
  if (kAsset_song_fc14_size > 0) {
    ok = WriteBytes(dir + "/song.fc14", kAsset_song_fc14, kAsset_song_fc14_size) && ok;
  } else {
    std::fprintf(stderr, "introtool: warning: no module is embedded; skipped\n");
  }

  // The text block as stored in the program, before start-up normalises its names.
  ok = WriteBytes(dir + "/textblock.bin", PristineTextBlock(), kTextBlockSize) && ok;

  return ok ? 0 : 1;
}

}  // namespace tools
