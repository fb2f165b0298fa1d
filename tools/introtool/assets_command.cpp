// assets_command.cpp -- introtool assets: writes out what the program carries inside it, the
// pictures both as stored and as the textures the show makes of them (RGBA, after alpha).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/embedded_assets.h"
#include "gfx/gif/gif_decoder.h"
#include "gfx/image_texture.h"
#include "gfx/show_pictures.h"
#include "menu/text_block.h"
#include "tools/common/file_io.h"
#include "tools/common/gif_writer.h"
#include "tools/common/png_writer.h"
#include "tools/introtool/commands.h"

namespace tools {

namespace {

constexpr char kPrefix[] = "introtool assets";

// Copies the embedded bytes into the vector WriteFile takes, and reports a failure itself, so
// callers only pass on the false.
bool WriteBytes(const std::string& path, const unsigned char* data, std::size_t size) {
  if (WriteFile(path, std::vector<uint8_t>(data, data + size))) return true;
  Fail(kPrefix, "cannot write '%s'", path.c_str());
  return false;
}

// DIR/NAME.gif as embedded and DIR/NAME.png as the show's texture of it.
bool ExportPicture(gfx::GifDecoder& decoder, const gfx::EmbeddedPicture& picture, const std::string& dir) {
  const std::string base = dir + "/" + picture.name;
  // The GIF goes out before decoding, so a picture that does not decode still leaves its stored
  // bytes in the folder to look at.
  if (!WriteBytes(base + ".gif", picture.data, *picture.size)) return false;
  gfx::ImageTexture texture;
  std::vector<uint32_t> texels;
  const gfx::PictureError error =
      texture.LoadPixels(decoder, picture.data, *picture.size, picture.alphaMode, &texels);
  if (error != gfx::PictureError::None) {
    Fail(kPrefix, "the embedded %s.gif: %s", picture.name, gfx::PictureErrorText(error));
    return false;
  }
  // The texels are tightly packed, so the width is also the pitch. The last argument keeps the
  // alpha that the picture's alphaMode produced.
  if (!WritePng(base + ".png", texture.width, texture.height, texels.data(), texture.width, true)) {
    Fail(kPrefix, "cannot write '%s.png'", base.c_str());
    return false;
  }
  return true;
}

// Writes as much as it can: one failed item does not stop the rest, but it does turn the exit code
// into a failure. Only a folder that cannot be made ends the run early.
int RunAssets(const std::string& dir) {
  std::string error;
  if (!MakeOutputFolder(dir, &error)) return Fail(kPrefix, "%s", error.c_str());

  bool ok = true;
  gfx::GifDecoder decoder;
  for (const gfx::EmbeddedPicture& picture : gfx::kEmbeddedPictures) {
    // A picture left out of the program has size 0. That is a warning and leaves the exit code
    // alone.
    if (*picture.size == 0) {
      Warn(kPrefix, "no %s picture is embedded; skipped", picture.name);
      continue;
    }
    // The call stands before "&& ok" on purpose: the other way round, the first failure would
    // short-circuit and skip every later picture.
    ok = ExportPicture(decoder, picture, dir) && ok;
  }
  if (data::kAsset_song_fc14_size > 0) {
    ok = WriteBytes(dir + "/song.fc14", data::kAsset_song_fc14, data::kAsset_song_fc14_size) && ok;
  } else {
    Warn(kPrefix, "no module is embedded; skipped");
  }

  // The text block as stored in the program, before start-up normalises its names.
  ok = WriteBytes(dir + "/textblock.bin", menu::ProgramTextBlock(), menu::kTextBlockSize) && ok;

  // Reaches failure only through a failed write or decode, not through skipped items.
  return ok ? kExitSuccess : kExitFailure;
}

}  // namespace

Command AddAssetsCommand(CLI::App& root) {
  // CLI11 fills the string while parsing, after this function has returned. The shared pointer,
  // copied into the lambda below, keeps it alive until the command runs.
  auto dir = std::make_shared<std::string>();
  CLI::App* app = root.add_subcommand(
      "assets",
      "Writes what the program carries inside it: the pictures (as stored, and as the textures the "
      "show makes of them), the module and the text block.");
  app->add_option("--out", *dir, "The folder to write into (created when missing)")
      ->required()
      ->type_name("DIR")
      ->check(CheckOutputFolder);
  app->footer("Example:\n  introtool assets --out assets");
  // The folder is read when the command runs, not here, where it is still empty.
  return Command{app, [dir] { return RunAssets(*dir); }};
}

}  // namespace tools
