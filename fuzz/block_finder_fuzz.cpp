// block_finder_fuzz.cpp -- any bytes as a program, a raw block or a web page (its element inflated)
// or as a raw deflate stream: finding the block, reading it out, dumping it, putting a block back
// and inflating never leave the buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/releasekit/block_file.h"
#include "tools/releasekit/text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tools::BlockFile file;
  std::string error;
  std::vector<uint8_t> inflated;
  if (!tools::InflateRaw(std::vector<uint8_t>(data, data + size), &inflated, &error) && !inflated.empty())
    std::abort();
  if (!tools::LocateBlock(std::vector<uint8_t>(data, data + size), &file, &error)) return 0;
  const tools::Block block = tools::BlockOf(file);
  std::vector<std::string> notes;
  const std::string text = tools::DumpText(block, &notes);
  tools::TextDocument doc;
  std::vector<tools::Problem> problems;
  tools::ParseAndCheck(text, &doc, &problems);
  // Putting the same block back gives the same file; for the page, the same module.
  const std::vector<uint8_t> same = tools::WithBlock(file, block);
  tools::BlockFile again;
  if (!tools::LocateBlock(same, &again, &error) || tools::BlockOf(again) != block) std::abort();
  return 0;
}
