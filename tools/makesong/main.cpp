// main.cpp -- makesong: compiles the song text of data/song into the embedded module.
#include <cstdio>
#include <string>

#include "tools/common/cli.h"
#include "tools/common/file_io.h"
#include "tools/makesong/module_builder.h"
#include "tools/makesong/song_source.h"

namespace {

constexpr char kPrefix[] = "makesong";

int Run(const std::string& sourcePath, const std::string& outPath) {
  const char* source = sourcePath.c_str();
  const char* out = outPath.c_str();
  std::string text, error;
  if (!tools::ReadBoundedText(sourcePath, tools::FileKind::kSource, &text, &error))
    return tools::Fail(kPrefix, "%s", error.c_str());

  tools::CompiledSong song;
  if (!tools::CompileSong(text, source, &song, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return tools::kExitFailure;
  }
  for (const std::string& w : song.warnings) std::fprintf(stderr, "%s\n", w.c_str());
  const std::vector<uint8_t> module = tools::BuildModule(song.contents, &error);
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
  CLI::App app{"makesong: compiles a song text (see data/song/README.md) into the module the show plays.",
               "makesong"};
  tools::UseToolHelpFormat(app);
  std::string source;
  std::string out;
  app.add_option("SONG", source, "The song text")
      ->required()
      ->check(tools::ExistingFile())
      ->type_name("SONG.txt");
  app.add_option("--out", out, "The module file to write")->required()->type_name("MODULE.fc14");
  app.footer(
      "Example:\n"
      "  makesong data/song/song.txt --out data/assets/song.fc14\n"
      "Re-run the CMake configure step afterwards so the build embeds the new module.");
  const int parsed = tools::ParseCommandLine(app, argc, argv);
  if (parsed >= 0) return parsed;
  return tools::RunCommand(kPrefix, [&] { return Run(source, out); });
}
