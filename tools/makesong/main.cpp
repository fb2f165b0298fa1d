// main.cpp -- makesong: compiles the song text of data/song into the embedded module.
//   makesong data/song/song.txt --out data/assets/song.fc14
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/makesong/module_builder.h"
#include "tools/makesong/song_source.h"

int main(int argc, char** argv) {
  const char* source = nullptr;
  const char* out = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else if (source == nullptr && argv[i][0] != '-') {
      source = argv[i];
    } else {
      source = nullptr;
      break;
    }
  }
  if (source == nullptr || out == nullptr) {
    std::fprintf(stderr, "usage: makesong SONG.txt --out MODULE.fc14\n");
    return 2;
  }
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "makesong: cannot read %s\n", source);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();

  tools::CompiledSong song;
  std::string error;
  if (!tools::CompileSong(text.str(), source, &song, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  for (const std::string& w : song.warnings) std::fprintf(stderr, "%s: warning: %s\n", source, w.c_str());
  const std::vector<uint8_t> module = tools::BuildModule(song.contents, &error);
  if (module.empty()) {
    std::fprintf(stderr, "makesong: %s\n", error.c_str());
    return 1;
  }
  std::ofstream file(out, std::ios::binary);
  file.write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
  if (!file.flush()) {
    std::fprintf(stderr, "makesong: cannot write %s\n", out);
    return 1;
  }
  const tools::ModuleLayout l = tools::ReadModuleLayout(module);
  std::printf(
      "%s: %zu bytes, %zu entries, %zu patterns, %zu frequency and %zu volume sequences, %u sound bytes\n",
      out, module.size(), song.contents.sequence.size(), song.contents.patterns.size(),
      song.contents.frequencySequences.size(), song.contents.volumeSequences.size(), l.soundBytes);
  return 0;
}
