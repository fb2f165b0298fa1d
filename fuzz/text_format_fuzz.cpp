// text_format_fuzz.cpp -- any bytes as a maker's text file: parse and check never read outside
// the input, and whatever passes the checks builds a block that dumps and parses back to the
// same block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/releasekit/text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  tools::TextDocument doc;
  std::vector<tools::Problem> problems;
  if (!tools::ParseAndCheck(content, &doc, &problems)) return 0;
  const tools::Block block = tools::BuildBlock(doc);
  std::vector<std::string> notes;
  const std::string dumped = tools::DumpText(block, &notes);
  tools::TextDocument again;
  problems.clear();
  // A checked document builds the canonical block, which must survive its own dump.
  if (!tools::ParseAndCheck(dumped, &again, &problems) || tools::BuildBlock(again) != block) std::abort();
  return 0;
}
