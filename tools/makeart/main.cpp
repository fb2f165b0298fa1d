// main.cpp -- makeart: builds the show's six pictures from the designs in data/art and writes
// them as GIF87a files (and, on request, PNG previews); `makeart import` takes a maker's own PNG
// as the logo or the signature instead.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/cli.h"
#include "tools/common/file_io.h"
#include "tools/common/gif_writer.h"
#include "tools/makeart/import.h"
#include "tools/makeart/picture_set.h"
#include "tools/releasekit/kit_files.h"

namespace {

// Two commands share one program: main hands a leading "import" to ImportMain and otherwise fills
// Options for Run. Run builds the pictures from the design folder and writes each as a GIF, except
// those named in that folder's manifest. RunImport converts one outside picture and records it in
// a manifest, which is how a later Run knows to leave that file alone. Both parse the command line
// first and touch files only when parsing says to go on.
constexpr char kPrefix[] = "makeart";

struct Options {
  std::string out;
  // Empty: the designs built into makeart.
  std::string src;
  std::string preview;
  std::string word;
};

struct ImportOptions {
  std::string png;
  std::string as;
  std::string out;
  // Empty: recorded only when the picture replaces one of a project's data/assets (below).
  std::string manifest;
};

// The manifest of the project whose data/assets folder `out` is in: DIR/data/art/manifest.txt
// when `out` is DIR/data/assets/NAME and DIR/data/art exists; empty anywhere else, so that an
// import outside a project writes the picture and nothing more.
std::string ProjectManifestFor(const std::string& out) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  // Made absolute first, so that a bare "logo.gif" given from inside data/assets still has parent
  // folders to compare.
  const fs::path assets = fs::absolute(fs::path(out), ignored).parent_path();
  // For /p/data/assets/logo.gif, `assets` is /p/data/assets and its parent /p/data, which gives
  // /p/data/art/manifest.txt.
  if (assets.filename() != "assets" || assets.parent_path().filename() != "data") return "";
  const fs::path art = assets.parent_path() / "art";
  if (!fs::is_directory(art, ignored)) return "";
  return (art / "manifest.txt").string();
}

int RunImport(const ImportOptions& options) {
  const tools::ImportTarget* target = tools::FindImportTarget(options.as);
  std::vector<uint8_t> bytes, gif;
  std::string error;
  tools::ImportReport report;
  if (!tools::ReadBoundedFile(options.png, tools::FileKind::kPicture, &bytes, &error))
    return tools::Fail("makeart import", "%s", error.c_str());
  if (!tools::ImportPicture(bytes.data(), bytes.size(), *target, &gif, &report, &error)) {
    return tools::Fail("makeart import", "%s: %s", options.png.c_str(), error.c_str());
  }
  if (!tools::WriteFile(options.out, gif))
    return tools::Fail("makeart import", "cannot write '%s'", options.out.c_str());
  const std::size_t slash = options.png.find_last_of("/\\");
  const std::string source = slash == std::string::npos ? options.png : options.png.substr(slash + 1);
  const std::string manifest = options.manifest.empty() ? ProjectManifestFor(options.out) : options.manifest;
  if (!manifest.empty() && !tools::RecordImport(manifest, target->name, source, gif, &error)) {
    return tools::Fail("makeart import", "%s", error.c_str());
  }
  return tools::kExitSuccess;
}

int ImportMain(int argc, char** argv) {
  CLI::App app{
      "makeart import: a PNG or GIF of your own as the logo (448 x 88) or the signature (40 x 8), quantised "
      "to\n"
      "256 colours, its transparent part on the colour key, written as the GIF87a layout the show reads.",
      "makeart import"};
  tools::UseToolHelpFormat(app);
  ImportOptions options;
  app.add_option("PICTURE", options.png, "The PNG or GIF")->required()->check(tools::ExistingFile());
  app.add_option("--as", options.as, "Which picture it becomes")
      ->required()
      ->check(CLI::IsMember({"logo", "signature"}));
  app.add_option("--out", options.out, "The GIF file to write")->required()->type_name("FILE");
  app.add_option("--manifest", options.manifest,
                 "Where the import is recorded (default: data/art/manifest.txt of the project when --out "
                 "is in its data/assets; nowhere otherwise)")
      ->type_name("FILE");
  app.footer("Example:\n  makeart import my-logo.png --as logo --out data/assets/logo.gif");
  const int parsed = tools::ParseCommandLine(app, argc, argv);
  if (parsed >= 0) return parsed;
  return tools::RunCommand("makeart import", [&] { return RunImport(options); });
}

// The outermost folder of `path` that does not exist yet ("" when the whole path does): what a
// failed run removes again, so that it leaves behind no folder it made.
std::string FirstMissingFolder(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::path missing;
  for (fs::path p = fs::absolute(fs::path(path), ignored); !p.empty() && !fs::exists(p, ignored);
       p = p.parent_path()) {
    missing = p;
    if (p == p.parent_path()) break;
  }
  return missing.string();
}

// The folders a run made, removed again unless the run ends well.
class MadeFolders {
 public:
  bool Make(const std::string& path, std::string* error) {
    const std::string missing = FirstMissingFolder(path);
    if (!tools::MakeOutputFolder(path, error)) return false;
    if (!missing.empty()) made_.push_back(missing);
    return true;
  }
  void Keep() { made_.clear(); }
  ~MadeFolders() {
    std::error_code ignored;
    for (const std::string& path : made_) std::filesystem::remove_all(path, ignored);
  }

 private:
  std::vector<std::string> made_;
};

int Run(const Options& options) {
  std::string error;
  // Every picture is built before anything is written: a design or a word it cannot spell
  // leaves the disk as it was.
  std::vector<tools::GeneratedPicture> pictures;
  if (!tools::BuildShowPictures(options.src, &pictures, &error, options.word))
    return tools::Fail(kPrefix, "%s", error.c_str());
  std::vector<tools::ManifestEntry> imported;
  if (!options.src.empty() && !tools::ReadManifest(options.src + "/manifest.txt", &imported, &error))
    return tools::Fail(kPrefix, "%s", error.c_str());
  MadeFolders made;
  if (!made.Make(options.out, &error)) return tools::Fail(kPrefix, "%s", error.c_str());
  if (!options.preview.empty() && !made.Make(options.preview, &error)) {
    return tools::Fail(kPrefix, "%s", error.c_str());
  }
  for (const tools::GeneratedPicture& picture : pictures) {
    bool isImported = false;
    for (const tools::ManifestEntry& entry : imported) isImported |= entry.name == picture.name;
    if (isImported) {
      tools::Warn(kPrefix, "%s.gif was imported (%s/manifest.txt); left as it is", picture.name.c_str(),
                  options.src.c_str());
      continue;
    }
    const std::string path = options.out + "/" + picture.name + ".gif";
    const std::vector<uint8_t> bytes = tools::EncodePicture(picture);
    if (bytes.empty() || !tools::WriteFile(path, bytes))
      return tools::Fail(kPrefix, "cannot write '%s'", path.c_str());
  }
  if (!options.preview.empty() && !tools::WriteArtPreviews(pictures, options.preview, &error)) {
    return tools::Fail(kPrefix, "%s", error.c_str());
  }
  made.Keep();
  return tools::kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "import") return ImportMain(argc - 1, argv + 1);
  CLI::App app{
      "makeart: builds the show's six pictures (logo, balls, three fonts, signature) from their\n"
      "readable designs (those of the project's data/art, which makeart carries inside it) and\n"
      "writes them as the GIF87a files the show reads.",
      "makeart"};
  tools::UseToolHelpFormat(app);
  Options options;
  app.add_option("--out", options.out, "Where the GIF files go (created when missing)")
      ->required()
      ->type_name("DIR")
      ->check(tools::CheckOutputFolder);
  app.add_option("--src", options.src,
                 "The folder of the designs (default: data/art when the current folder has one, as a "
                 "checkout of the project does; else the designs built into makeart)")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory);
  app.add_option("--preview", options.preview, "Also writes PNG previews of how each picture shows")
      ->type_name("DIR")
      ->check(tools::CheckOutputFolder);
  app.add_option("--word", options.word,
                 "The name the logo spells instead of the design's word: A-Z, 0-9 and spaces (lower case "
                 "is set in capitals)")
      ->type_name("NAME");
  app.footer(
      "Example:\n"
      "  makeart --out art --word SKYBOUND\n"
      "  makeart --out art --word \"SKY RACER\" --preview preview\n"
      "  makeart import my-logo.png --as logo --out my-logo.gif   ('makeart import --help')\n"
      "A logo made here goes into your release with the line \"logo art/logo.gif\" of its release\n"
      "file ('introtool release --help'); the other five are the show's own, for reference.");
  const int parsed = tools::ParseCommandLine(app, argc, argv);
  if (parsed >= 0) return parsed;
  std::error_code ignored;
  if (app.count("--src") == 0 && std::filesystem::is_directory("data/art", ignored)) options.src = "data/art";
  return tools::RunCommand(kPrefix, [&] { return Run(options); });
}
