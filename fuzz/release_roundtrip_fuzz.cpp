// release_roundtrip_fuzz.cpp -- a release text with any bytes in it, and optionally tiny valid
// assets (with bytes after their end): whatever check accepts, patch writes into a program that
// reads it back as checked, and the program's dump checks clean and patches to the same bytes.
// Input: one byte of flags (1 logo, 2 signature, 4 song, 8 bytes after each asset), the rest
// the release text, which names the assets "logo.gif", "signature.gif" and "song.fc14".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "menu/text_block.h"
#include "testing/fc14_fixture.h"
#include "tools/common/gif_writer.h"
#include "tools/releasekit/release.h"
#include "tools/releasekit/release_program.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Picture(int width, int height) {
  uint8_t palette[768] = {};
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7);
  Bytes indices(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(1 + i % 5);
  return tools::EncodeGif87a(width, height, palette, indices.data());
}

// A few notes on one instrument: short, so the check's play-through comes back to the start soon.
Bytes Song() {
  testsupport::ModuleBuilder m;
  m.AddSoloEntry(m.AddPattern({{24, 0}, {0, 0}, {36, 0}}), 0, 2);
  m.frequencySequences.push_back(testsupport::ModuleBuilder::Padded({0xE1}, 0));
  m.volumeSequences.push_back(testsupport::ModuleBuilder::Padded({1, 0, 4, 3, 2, 40, 0xE1}, 0));
  m.samples[0] = {64, 0, 16};
  for (uint32_t i = 0; i < m.SampleBytes(); ++i) m.sampleData.push_back(static_cast<uint8_t>(i * 29));
  return m.Build();
}

// A stand-in program: code bytes around the text block.
Bytes Program() {
  Bytes bytes(3001, 0x90);
  bytes.insert(bytes.end(), menu::ProgramTextBlock(), menu::ProgramTextBlock() + menu::kTextBlockSize);
  bytes.insert(bytes.end(), 777, 0xC3);
  return bytes;
}

void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const Bytes logo = Picture(448, 88), signature = Picture(40, 8), song = Song();
  static const Bytes program = Program();
  const uint8_t flags = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  tools::ReleaseFiles files;
  const auto add = [&](uint8_t flag, const char* name, const Bytes& bytes) {
    if (!(flags & flag)) return;
    Bytes file = bytes;
    if (flags & 8) file.insert(file.end(), {0, ';', 'G', 'I', 'F', '8', 0xFF});
    files[name] = file;
  };
  add(1, "logo.gif", logo);
  add(2, "signature.gif", signature);
  add(4, "song.fc14", song);

  tools::Release release;
  std::vector<tools::Problem> problems;
  if (!tools::CheckRelease(text, files, &release, &problems)) return 0;
  tools::ProgramFile file;
  std::string error;
  Require(tools::OpenProgram(program, &file, &error));
  Bytes patched;
  Require(tools::PatchAndReadBack(file, release, &patched, &error));

  // The dump of the patched program, its assets beside it under the names it gives them.
  tools::ProgramFile opened;
  Require(tools::OpenProgram(patched, &opened, &error) && opened.packDamage.empty());
  const tools::ReleaseAssets assets = tools::ProgramAssets(opened);
  std::vector<std::string> notes;
  std::string names[tools::kAssetFileCount];
  tools::ReleaseFiles dumpedFiles;
  for (int k = 0; k < tools::kAssetFileCount; ++k) {
    names[k] = tools::kAssetFileNames[k];
    if (!tools::AssetFile(assets, k).empty()) dumpedFiles[names[k]] = tools::AssetFile(assets, k);
  }
  const std::string dumped =
      tools::DumpText(tools::BlockOf(opened.body), &notes) + tools::DumpAssetLines(assets, names);
  Require(notes.empty());
  tools::Release again;
  problems.clear();
  Require(tools::CheckRelease(dumped, dumpedFiles, &again, &problems));
  Bytes repatched;
  Require(tools::PatchAndReadBack(file, again, &repatched, &error) && repatched == patched);
  return 0;
}
