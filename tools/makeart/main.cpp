// main.cpp -- makeart: builds the show's six pictures from the designs in data/art and writes
// them as GIF87a files (and, on request, PNG previews).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/cli.h"
#include "tools/common/gif_writer.h"
#include "tools/makeart/picture_set.h"

namespace {

constexpr char kPrefix[] = "makeart";

struct Options {
  std::string out;
  std::string src = "data/art";
  std::string preview;
};

int Run(const Options& options) {
  std::string error;
  if (!tools::MakeOutputFolder(options.out, &error)) return tools::Fail(kPrefix, "%s", error.c_str());
  if (!options.preview.empty() && !tools::MakeOutputFolder(options.preview, &error)) {
    return tools::Fail(kPrefix, "%s", error.c_str());
  }
  std::vector<tools::GeneratedPicture> pictures;
  if (!tools::BuildShowPictures(options.src, &pictures, &error))
    return tools::Fail(kPrefix, "%s", error.c_str());
  for (const tools::GeneratedPicture& picture : pictures) {
    const std::string path = options.out + "/" + picture.name + ".gif";
    const std::vector<uint8_t> bytes = tools::EncodePicture(picture);
    if (bytes.empty() || !tools::WriteFile(path, bytes))
      return tools::Fail(kPrefix, "cannot write '%s'", path.c_str());
  }
  if (!options.preview.empty() && !tools::WriteArtPreviews(pictures, options.preview, &error)) {
    return tools::Fail(kPrefix, "%s", error.c_str());
  }
  return tools::kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "makeart: builds the show's six pictures (logo, balls, three fonts, signature) from the\n"
      "readable designs in data/art and writes them as the GIF87a files the show embeds.",
      "makeart"};
  tools::UseToolHelpFormat(app);
  Options options;
  app.add_option("--out", options.out, "Where the GIF files go (created when missing)")
      ->required()
      ->type_name("DIR")
      ->check(tools::CheckOutputFolder);
  app.add_option("--src", options.src, "The folder of the designs (default data/art)")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory);
  app.add_option("--preview", options.preview, "Also writes PNG previews of how each picture shows")
      ->type_name("DIR")
      ->check(tools::CheckOutputFolder);
  app.footer(
      "Example:\n"
      "  makeart --out data/assets --preview /tmp/preview\n"
      "Re-run the CMake configure step afterwards so the build embeds the new files.");
  const int parsed = tools::ParseCommandLine(app, argc, argv);
  if (parsed >= 0) return parsed;
  return Run(options);
}
