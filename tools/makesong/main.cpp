// main.cpp -- makesong: compiles the song text of data/song into the embedded module.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/common/cli.h"
#include "tools/common/embedded_text.h"
#include "tools/common/file_io.h"
#include "tools/makesong/module_builder.h"
#include "tools/makesong/song_source.h"

namespace tools {
// data/song/README.md as it was when the program was built: its part "The file" is the format.
extern const EmbeddedText kSongNotes[];
}  // namespace tools

namespace {

constexpr char kPrefix[] = "makesong";

// The song text's format, from the project's notes on the song, for a terminal: the part "## The
// file" up to the next heading, without the Markdown marks (` and **).
std::string SongFormat() {
  // Each lookup that fails returns an empty string, so --format then prints nothing and reports no
  // error.
  std::string notes;
  if (!tools::FindEmbeddedText(tools::kSongNotes, "README.md", &notes)) return "";
  // The line breaks on both sides make this match a whole heading line, not a longer title or a
  // deeper "###" heading.
  const char kHeading[] = "\n## The file\n";
  const std::size_t start = notes.find(kHeading);
  if (start == std::string::npos) return "";
  const std::size_t from = start + std::strlen(kHeading);
  // Deeper headings stay in the text, since "\n### " does not match "\n## ". With no further
  // heading the part runs to the end of the notes.
  const std::size_t end = notes.find("\n## ", from);
  std::string text = "The song text makesong reads\n============================\n";
  // The + 1 keeps the line break before the next heading: from 100 and end 150 give 51 characters,
  // the last one at 150.
  const std::string part = notes.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from);
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (part[i] == '`') continue;
    // Near the end compare() looks only at what is left, so a single final '*' is kept. The extra
    // ++i skips the second star of a pair.
    if (part.compare(i, 2, "**") == 0) {
      ++i;
      continue;
    }
    text += part[i];
  }
  return text;
}

// The output file is written only after reading, compiling and building have all succeeded; a
// failure in those steps leaves an existing module as it was.
int Run(const std::string& sourcePath, const std::string& outPath) {
  const char* source = sourcePath.c_str();
  const char* out = outPath.c_str();
  std::string text, error;
  if (!tools::ReadBoundedText(sourcePath, tools::FileKind::kSource, &text, &error))
    return tools::Fail(kPrefix, "%s", error.c_str());

  tools::CompiledSong song;
  if (!tools::CompileSong(text, source, &song, &error)) {
    // Printed without kPrefix because the message already starts with the song's name and line.
    std::fprintf(stderr, "%s\n", error.c_str());
    return tools::kExitFailure;
  }
  // Warnings go to stderr and leave the exit status alone. They come before the build, so they
  // show even if it fails.
  for (const std::string& w : song.warnings) std::fprintf(stderr, "%s\n", w.c_str());
  const std::vector<uint8_t> module = tools::BuildModule(song.contents, &error);
  // An empty vector is the builder's only sign of failure.
  if (module.empty()) return tools::Fail(kPrefix, "%s", error.c_str());
  if (!tools::WriteFileReplacing(outPath, module, std::string(), &error))
    return tools::Fail(kPrefix, "%s", error.c_str());
  const tools::ModuleLayout l = tools::ReadModuleLayout(module);
  std::printf(
      "%s: %zu bytes, %zu entries, %zu patterns, %zu frequency and %zu volume sequences, %u sound bytes\n",
      out, module.size(), song.contents.sequence.size(), song.contents.patterns.size(),
      song.contents.frequencySequences.size(), song.contents.volumeSequences.size(), l.soundBytes);
  return tools::kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "makesong: compiles a song text into the module the show plays ('makesong --format' describes\n"
      "the text).",
      "makesong"};
  tools::UseToolHelpFormat(app);
  std::string source;
  std::string out;
  app.add_option("SONG", source, "The song text")
      ->required()
      ->check(tools::ExistingFile())
      ->type_name("SONG.txt");
  app.add_option("--out", out, "The module file to write")->required()->type_name("MODULE.fc14");
  // CLI11 runs this callback before it checks for required options, so --format works without SONG
  // and --out. Throwing CLI::Success stops the parsing there with exit code 0.
  app.add_flag_callback(
      "--format",
      [] {
        std::fputs(SongFormat().c_str(), stdout);
        throw CLI::Success();
      },
      "Print the song text's format and exit");
  app.footer(
      "Example:\n"
      "  makesong my-song.txt --out my-song.fc14\n"
      "  introtool music --module my-song.fc14 --seconds 30 --out my-song.wav\n"
      "A module made here goes into your release with the line \"song my-song.fc14\" of its release\n"
      "file ('introtool release --help').");
  // Parsing fills source and out through the references given to add_option, so Run must come
  // after it. A result of 0 or more is the exit status; a negative one means carry on.
  const int parsed = tools::ParseCommandLine(app, argc, argv);
  if (parsed >= 0) return parsed;
  return tools::RunCommand(kPrefix, [&] { return Run(source, out); });
}
