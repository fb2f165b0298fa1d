// main.cpp -- makesong: compiles the song text of data/song into the embedded module.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/common/cli.h"
#include "tools/makesong/module_builder.h"
#include "tools/makesong/song_source.h"

namespace {

// Carries one song from text to module file: the command line gives the two paths, then Run reads
// the text, compiles it, lays the result out as bytes, writes them and prints a summary. Each
// stage stops the run with a failure code, so the output file is not opened until a complete
// module exists.
constexpr char kPrefix[] = "makesong";

int Run(const std::string& sourcePath, const std::string& outPath) {
  const char* source = sourcePath.c_str();
  const char* out = outPath.c_str();
  std::ifstream in(source, std::ios::binary);
  if (!in) return tools::Fail(kPrefix, "cannot read '%s'", source);
  std::stringstream text;
  text << in.rdbuf();

  tools::CompiledSong song;
  std::string error;
  if (!tools::CompileSong(text.str(), source, &song, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return tools::kExitFailure;
  }
  // Warnings are printed but do not stop the build.
  for (const std::string& w : song.warnings) std::fprintf(stderr, "%s\n", w.c_str());
  const std::vector<uint8_t> module = tools::BuildModule(song.contents, &error);
  // BuildModule signals failure by an empty result, with the reason in error.
  if (module.empty()) return tools::Fail(kPrefix, "%s", error.c_str());
  std::ofstream file(out, std::ios::binary);
  file.write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
  // A failed open or write leaves the stream in a failed state, and flushing pushes out buffered
  // bytes, so this one test covers all three.
  if (!file.flush()) return tools::Fail(kPrefix, "cannot write '%s'", out);
  // Reading the finished bytes back gives the sound size as the loader counts it.
  const tools::ModuleLayout l = tools::ReadModuleLayout(module);
  std::printf(
      "%s: %zu bytes, %zu entries, %zu patterns, %zu frequency and %zu volume sequences, %u sound bytes\n",
      out, module.size(), song.contents.sequence.size(), song.contents.patterns.size(),
      song.contents.frequencySequences.size(), song.contents.volumeSequences.size(), l.soundBytes);
  return tools::kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"makesong: compiles a song text (see data/song/README.md) into the module the show plays.",
               "makesong"};
  tools::UseToolHelpFormat(app);
  std::string source;
  std::string out;
  app.add_option("SONG", source, "The song text")
      ->required()
      ->check(CLI::ExistingFile)
      ->type_name("SONG.txt");
  app.add_option("--out", out, "The module file to write")->required()->type_name("MODULE.fc14");
  app.footer(
      "Example:\n"
      "  makesong data/song/song.txt --out data/assets/song.fc14\n"
      "Re-run the CMake configure step afterwards so the build embeds the new module.");
  const int parsed = tools::ParseCommandLine(app, argc, argv);
  // Zero or more is an exit code to return at once; a negative result means the arguments were
  // parsed and the work can start.
  if (parsed >= 0) return parsed;
  return Run(source, out);
}
