// release_command.cpp -- introtool release dump|check|patch|preview|fonts: a built program's
// release (texts, pictures, song, ring text) as a readable file and files beside it,
// checked, previewed by the show's own code, and written into any of our programs.
// "introtool text" is the same command under its first name.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/common/cli.h"
#include "tools/common/file_io.h"
#include "tools/common/gif_writer.h"
#include "tools/introtool/commands.h"
#include "tools/releasekit/kit_files.h"
#include "tools/releasekit/release_program.h"

namespace tools {
namespace {

// Registers the release subcommands and carries out dump, check and patch; preview, fonts and
// template are handed on to functions declared elsewhere. AddReleaseCommand ties each subcommand's
// arguments to shared option objects, and the function it returns picks the one that was parsed.
// Dump goes from program to text and asset files, patch goes from a checked release back into a
// program, and check accepts either kind of file. Notes and errors go to standard error, so a dump
// on standard output holds nothing but the release text.
constexpr char kPrefix[] = "introtool release";

// Prints the message and returns 1, the exit code of a failed command. Functions that return bool
// write "Failure(...) == 0", which prints and gives false in one step.
int Failure(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kPrefix, message.c_str());
  return 1;
}

// Reads one of our programs; false after saying why.
bool ReadProgram(const std::string& path, ProgramFile* program) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadBoundedFile(path, FileKind::kProgram, &bytes, &error)) {
    Failure(error);
    return false;
  }
  // The bytes are moved into the program, so they must not be used after this call. The path is
  // put in front of this error here, while the reader's error above is printed as it comes.
  if (!OpenProgram(std::move(bytes), program, &error)) {
    Failure(path + ": " + error);
    return false;
  }
  return true;
}

// An empty path means standard output. Nothing is printed on failure; ReleaseDump names the target
// in its own message.
bool WriteText(const std::string& path, const std::string& text) {
  if (path.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0;
  }
  return WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The pictures and the song into `dir`, and the lines of the release file that name them.
bool DumpAssets(const ProgramFile& program, const ReleaseDumpOptions& options, std::string* lines) {
  std::string error;
  // The folder has to exist before the loop below writes into it.
  if (!MakeOutputFolder(options.assets, &error)) return Failure(error) == 0;
  const ReleaseAssets assets = ProgramAssets(program);
  // The folder of the release file, from which NameFrom names the assets: "kit/release.txt" gives
  // "kit/", a bare "release.txt" gives ".", and standard output gives an empty string.
  const std::string folder = options.out.empty() ? std::string() : [&] {
    const std::size_t slash = options.out.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : options.out.substr(0, slash + 1);
  }();
  // Indexed like the assets themselves. A name left empty marks an asset that was not found and so
  // was not written.
  std::string names[kAssetFileCount];
  // The pictures come first and the song follows them, which is why the note below takes its word
  // from a comparison with the picture count.
  for (int k = 0; k < kAssetFileCount; ++k) {
    const std::vector<uint8_t>& bytes = AssetFile(assets, k);
    if (bytes.empty()) {
      std::fprintf(stderr, "%s: %s: note: its %s was not found in it; the release file leaves it out\n",
                   kPrefix, options.input.c_str(), k < app::kReleasePictureCount ? kPictureKeys[k] : "song");
      continue;
    }
    const std::string path = options.assets + "/" + kAssetFileNames[k];
    // A failure here ends the dump, but files written in earlier rounds stay in the folder, and
    // the lines for the release file are not added.
    if (!WriteFile(path, bytes)) return Failure("cannot write " + path) == 0;
    names[k] = NameFrom(folder, path);
  }
  *lines += DumpAssetLines(assets, names);
  return true;
}

}  // namespace

// Builds the whole text in memory and writes it last, so a program that cannot be read or an asset
// that cannot be written leaves no release file behind. Asset files may already exist by then.
int ReleaseDump(const ReleaseDumpOptions& options) {
  ProgramFile program;
  if (!ReadProgram(options.input, &program)) return 1;
  std::vector<std::string> notes;
  std::string text = DumpText(BlockOf(program.body), &notes);
  for (const std::string& note : notes)
    std::fprintf(stderr, "%s: %s: note: %s\n", kPrefix, options.input.c_str(), note.c_str());
  // Damage to the pack is a note and not a failure: the text block is still dumped, and the exit
  // code can still be 0.
  if (!program.packDamage.empty()) {
    std::fprintf(stderr, "%s: %s: note: %s; the program shows its own pictures, song and ring text\n",
                 kPrefix, options.input.c_str(), program.packDamage.c_str());
  }
  if (!options.assets.empty()) {
    // Appends the lines that name the written files to the text, so this has to come before the
    // text is written out.
    if (!DumpAssets(program, options, &text)) return 1;
  } else if (!program.entries.empty()) {
    std::fprintf(stderr,
                 "%s: %s: note: the program carries a release pack; without --assets DIR the release file "
                 "leaves its pictures and song out, and a patch with it goes back to the built-in ones\n",
                 kPrefix, options.input.c_str());
    // The ring and start entries are text and fit into the release file itself, so they are kept
    // even when no folder is given for the pictures and the song.
    const core::ByteView ring = program.entries.entries[data::kPackRing];
    if (!ring.empty()) {
      // The entry is a view with a length, so the string is built from both and does not rely on a
      // closing zero.
      text += "\n# The ring's text (at most 31 characters of the 16-px font).\nring " +
              QuoteValue(std::string(reinterpret_cast<const char*>(ring.data), ring.size)) + "\n";
    }
    const core::ByteView start = program.entries.entries[data::kPackStart];
    text += DumpStartLines(std::vector<uint8_t>(start.data, start.data + start.size));
  }
  if (!WriteText(options.out, text))
    return Failure("cannot write " + (options.out.empty() ? "standard output" : options.out));
  return 0;
}

// Decides by content and not by the file's name: whatever OpenProgram accepts is checked as a
// program, and anything else is read as a release file. The reason OpenProgram gives for refusing
// is dropped, since the file may simply be a release.
int ReleaseCheck(const ReleaseCheckOptions& options) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadBoundedFile(options.file, FileKind::kProgram, &bytes, &error)) return Failure(error);
  // One of our programs: its block as the show reads it, and its pack.
  ProgramFile program;
  if (OpenProgram(bytes, &program, &error)) {
    std::vector<std::string> notes;
    // Called for its notes alone; the text it returns is not used. Notes are printed but do not
    // fail the check, while a damaged pack does.
    DumpText(BlockOf(program.body), &notes);
    for (const std::string& note : notes)
      std::fprintf(stderr, "%s: %s: note: %s\n", kPrefix, options.file.c_str(), note.c_str());
    if (!program.packDamage.empty()) return Failure(options.file + ": " + program.packDamage);
    return 0;
  }
  std::string text;
  ReleaseFiles files;
  FileRefusals refusals;
  // Reads the file again, this time together with the files it names. Those that were refused are
  // collected in refusals, which CheckRelease needs along with the text.
  if (!ReadReleaseFiles(options.file, &text, &files, &error, &refusals)) return Failure(error);
  Release release;
  std::vector<Problem> problems;
  const bool ok = CheckRelease(text, files, &release, &problems, &refusals);
  // Printed before the result is looked at, so whatever the list holds is shown on success as
  // well.
  std::fputs(FormatProblems(options.file, problems).c_str(), stderr);
  return ok ? 0 : 1;
}

// Checks the release completely before the program is opened, and builds the patched program in
// memory before anything is written. An error in either stage therefore leaves the output path as
// it was.
int ReleasePatch(const ReleasePatchOptions& options) {
  std::string text, error;
  ReleaseFiles files;
  FileRefusals refusals;
  if (!ReadReleaseFiles(options.releaseFile, &text, &files, &error, &refusals)) return Failure(error);
  Release release;
  std::vector<Problem> problems;
  const bool ok = CheckRelease(text, files, &release, &problems, &refusals);
  std::fputs(FormatProblems(options.releaseFile, problems).c_str(), stderr);
  if (!ok) return 1;
  // In place, a symbolic link's target is what changes; the link stays.
  const std::string program = options.inPlace ? InPlaceTarget(options.program) : options.program;
  ProgramFile file;
  if (!ReadProgram(program, &file)) return 1;
  // A damaged pack does not stop the patch, because the new release takes its place.
  if (!file.packDamage.empty()) {
    std::fprintf(stderr, "%s: %s: note: its damaged release pack is replaced (%s)\n", kPrefix,
                 options.program.c_str(), file.packDamage.c_str());
  }
  if (file.wasSigned)
    std::fprintf(stderr, "%s: %s\n", kPrefix, SignatureRemovedNote(options.program).c_str());
  // In place this is the resolved path, the same one the program was read from, and not the name
  // that was typed.
  const std::string out = options.inPlace ? program : options.out;
  std::vector<uint8_t> patched;
  // This must succeed before the write below. With --in-place the output is the program itself,
  // and a failure found later could cost the user the only copy.
  if (!PatchAndReadBack(file, release, &patched, &error)) return Failure(program + ": " + error);
  if (!WriteFileReplacing(out, patched, program, &error)) return Failure(error);
  return 0;
}

Command AddReleaseCommand(CLI::App& root) {
  CLI::App* release = root.add_subcommand(
      "release",
      "A program's release (texts, pictures, song, ring text) as a readable file, and back into a "
      "program.");
  release->alias("text");
  // One subcommand must be named, so a bare "introtool release" is refused by the parser.
  release->require_subcommand(1);
  // This and the other option objects are shared because the parser keeps references into them and
  // fills them after this function has returned. The lambda at the end holds copies of the
  // pointers.
  auto dump = std::make_shared<ReleaseDumpOptions>();
  CLI::App* dumpApp = release->add_subcommand(
      "dump", "Writes the release of a program, the web page or a raw block as a release file");
  dumpApp
      ->add_option("PROGRAM", dump->input,
                   "intro, introtool, intro.exe, introtool.exe, intro.html or a block")
      ->required()
      ->check(tools::ExistingFile());
  dumpApp->add_option("--out", dump->out, "The release file (standard output without it)")->type_name("FILE");
  dumpApp
      ->add_option("--assets", dump->assets,
                   "Also writes the program's six pictures and song into DIR, named by the release file")
      ->type_name("DIR")
      ->check(CheckOutputFolder);
  dumpApp->footer(
      "Example:\n"
      "  introtool release dump intro.exe --out release.txt --assets parts");
  auto check = std::make_shared<ReleaseCheckOptions>();
  CLI::App* checkApp = release->add_subcommand(
      "check", "Reports every problem of a release file (texts, pictures, song) as FILE:LINE: message");
  checkApp->add_option("FILE", check->file, "The release file, or a program whose release pack is checked")
      ->required()
      ->check(tools::ExistingFile());
  checkApp->footer(
      "Example:\n"
      "  introtool release check release.txt");
  auto patch = std::make_shared<ReleasePatchOptions>();
  CLI::App* patchApp = release->add_subcommand("patch", "Writes a program with the release in it");
  patchApp->add_option("PROGRAM", patch->program, "The program or page to start from")
      ->required()
      ->check(tools::ExistingFile());
  patchApp->add_option("FILE", patch->releaseFile, "The release file")
      ->required()
      ->check(tools::ExistingFile());
  CLI::Option* out = patchApp->add_option("--out", patch->out, "The new program")->type_name("NEW");
  CLI::Option* inPlace =
      patchApp->add_flag("--in-place", patch->inPlace, "Rewrites PROGRAM itself (a link's target)");
  // Rules out giving both. Giving neither is still possible here and is caught when the command
  // runs.
  out->excludes(inPlace);
  patchApp->footer(
      "Example:\n"
      "  introtool release patch intro.exe release.txt --out my-intro.exe");
  auto preview = std::make_shared<ReleasePreviewOptions>();
  CLI::App* previewApp = release->add_subcommand(
      "preview",
      "Draws the menu, scrolled menu, credits and scroller of a release, with its logo and signature");
  previewApp->add_option("FILE", preview->file, "The release file or a raw block")
      ->required()
      ->check(tools::ExistingFile());
  previewApp->add_option("--out", preview->out, "The contact sheet")->required()->type_name("SHEET.png");
  previewApp->footer(
      "Example:\n"
      "  introtool release preview release.txt --out sheet.png");
  // ReleaseFonts and ReleaseTemplate take plain strings, so these two subcommands need no option
  // struct.
  auto fontsOut = std::make_shared<std::string>();
  auto fontsFile = std::make_shared<std::string>();
  CLI::App* fontsApp = release->add_subcommand(
      "fonts", "Draws every character of the three fonts: the program's, or those a release file names");
  // Not required: without it the string stays empty, and ReleaseFonts is called with an empty name
  // for the program's own fonts.
  fontsApp->add_option("FILE", *fontsFile, "A release file whose font lines are drawn")
      ->check(tools::ExistingFile());
  fontsApp->add_option("--out", *fontsOut, "The picture")->required()->type_name("FONTS.png");
  fontsApp->footer(
      "Examples:\n"
      "  introtool release fonts --out fonts.png\n"
      "  introtool release fonts release.txt --out my-fonts.png");
  auto templateName = std::make_shared<std::string>();
  auto templateDir = std::make_shared<std::string>();
  CLI::App* templateApp = release->add_subcommand("template",
                                                  "Writes the pictures to draw a font or the balls on: the "
                                                  "program's own, a grid layer, an enlarged guide");
  // The name is checked while parsing, so ReleaseTemplate is called with one of these four.
  templateApp->add_option("NAME", *templateName, "font8, font12, font16 or balls")
      ->required()
      ->check(CLI::IsMember({"font8", "font12", "font16", "balls"}));
  templateApp->add_option("--out", *templateDir, "The folder (created when missing)")
      ->required()
      ->type_name("DIR")
      ->check(CheckOutputFolder);
  templateApp->footer(
      "Writes NAME.png (the program's own, the size the release line wants), NAME-grid.png (a layer\n"
      "of that size: each cell's first column in blue, what the show never draws in red) and\n"
      "NAME-guide.png (the cells enlarged, each named). Draw over NAME.png, then name it in the\n"
      "release file (font12 font12.png).\n"
      "Example:\n"
      "  introtool release template font12 --out templates");
  release->footer(
      "Examples:\n"
      "  introtool release dump intro.exe --out release.txt --assets parts\n"
      "  introtool release check release.txt\n"
      "  introtool release preview release.txt --out sheet.png\n"
      "  introtool music --release release.txt --seconds 30 --out first.wav\n"
      "  introtool release patch intro.exe release.txt --out my-intro.exe");
  // Captures by value, which copies the app pointers and the shared options. Capturing by
  // reference would leave it with dead locals, as it runs long after this function has ended.
  return Command{release, [=] {
                   if (dumpApp->parsed()) return ReleaseDump(*dump);
                   if (checkApp->parsed()) return ReleaseCheck(*check);
                   if (patchApp->parsed()) {
                     // Asks for a target before any file is read, so PROGRAM is never rewritten
                     // just because --out was forgotten.
                     if (patch->out.empty() && !patch->inPlace) {
                       return Usage("introtool release patch",
                                    "give --out NEW, or --in-place to rewrite PROGRAM");
                     }
                     return ReleasePatch(*patch);
                   }
                   if (previewApp->parsed()) return ReleasePreview(*preview);
                   if (fontsApp->parsed()) return ReleaseFonts(*fontsFile, *fontsOut);
                   if (templateApp->parsed()) return ReleaseTemplate(*templateName, *templateDir);
                   // The cast makes this an int like the other returns, as the lambda's deduced
                   // return type needs.
                   return static_cast<int>(kExitUsage);
                 }};
}

}  // namespace tools
