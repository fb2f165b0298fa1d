// block_file.cpp -- finding the text block in our files by its separators, and swapping it.
#include "tools/releasekit/block_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "tools/common/web_page.h"

#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace tools {
namespace {

bool OneBlock(const std::vector<uint8_t>& bytes, const char* what, std::size_t* offset, std::string* error) {
  const std::vector<std::size_t> found = FindBlocks(bytes.data(), bytes.size());
  if (found.size() == 1) {
    *offset = found[0];
    return true;
  }
  *error = found.empty()
               ? std::string("no text block in ") + what + ": not one of our programs, or one damaged"
               : std::to_string(found.size()) + " text blocks in " + what + "; expected exactly one";
  return false;
}

constexpr std::size_t kMaxInflated = 8u << 20;
constexpr uint8_t kWasmMagic[] = {0x00, 0x61, 0x73, 0x6D};

bool IsModule(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 8 && std::equal(kWasmMagic, kWasmMagic + 4, bytes.begin());
}

// The page's module from its element: the element inflated, or, in a page from before the
// module was deflated, the element itself.
bool PageModule(const std::vector<uint8_t>& element, std::vector<uint8_t>* module, std::string* error) {
  if (IsModule(element)) {
    *module = element;
    return true;
  }
  std::string why;
  if (!InflateRaw(element, module, &why)) {
    *error = "the page's module does not inflate: " + why;
    return false;
  }
  if (!IsModule(*module)) {
    *error = "the page's element does not hold a WebAssembly module";
    return false;
  }
  return true;
}

}  // namespace

bool InflateRaw(const std::vector<uint8_t>& stream, std::vector<uint8_t>* out, std::string* error) {
  out->clear();
  // stb_image refuses a code that starts in the input's last 16 bits, which a whole stream can
  // end with; zero bytes after the stream are never read as part of it, and a stream cut short
  // still runs out.
  std::vector<uint8_t> padded(stream);
  padded.resize(stream.size() + 8, 0);
  if (padded.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    *error = "the stream is too long";
    return false;
  }
  out->resize(kMaxInflated);
  const int length = stbi_zlib_decode_noheader_buffer(
      reinterpret_cast<char*>(out->data()), static_cast<int>(kMaxInflated),
      reinterpret_cast<const char*>(padded.data()), static_cast<int>(padded.size()));
  if (length < 0) {
    const char* reason = stbi_failure_reason();
    *error = std::string(reason ? reason : "damaged") + " (at most " + std::to_string(kMaxInflated >> 20) +
             " MiB inflated)";
    out->clear();
    return false;
  }
  out->resize(static_cast<std::size_t>(length));
  out->shrink_to_fit();
  return true;
}

std::vector<std::size_t> FindBlocks(const uint8_t* data, std::size_t size) {
  std::vector<std::size_t> found;
  if (size < static_cast<std::size_t>(menu::kTextBlockSize)) return found;
  // run[i]: how many 'X' bytes start at i, counted up to the separator's length.
  std::vector<uint8_t> run(size + 1, 0);
  for (std::size_t i = size; i-- > 0;) {
    run[i] = data[i] == 'X' ? static_cast<uint8_t>(std::min(menu::kSeparatorSize, run[i + 1] + 1)) : 0;
  }
  for (std::size_t at = 0; at + menu::kTextBlockSize <= size; ++at) {
    bool all = true;
    for (int offset : menu::kSeparatorOffsets) {
      if (run[at + static_cast<std::size_t>(offset)] != menu::kSeparatorSize) {
        all = false;
        break;
      }
    }
    if (all) found.push_back(at);
  }
  return found;
}

bool LocateBlock(std::vector<uint8_t> bytes, BlockFile* file, std::string* error) {
  *file = BlockFile();
  if (bytes.size() == static_cast<std::size_t>(menu::kTextBlockSize) && HasSeparators(bytes.data())) {
    file->kind = BlockFile::kRawBlock;
    file->bytes = std::move(bytes);
    return true;
  }
  // introtool itself carries the element's tag among its strings, so a page must also start
  // like one.
  std::size_t first = 0;
  while (first < bytes.size() && std::isspace(bytes[first])) ++first;
  if (first < bytes.size() && bytes[first] == '<' && tools::IsWebPage(bytes)) {
    if (!tools::ExtractPageModule(bytes, &file->module, error)) return false;
    if (!PageModule(file->module, &file->inflated, error)) return false;
    file->kind = BlockFile::kWebPage;
    file->bytes = std::move(bytes);
    return OneBlock(file->module, "the page's module", &file->offset, error);
  }
  file->kind = BlockFile::kProgram;
  file->bytes = std::move(bytes);
  return OneBlock(file->bytes, "the file", &file->offset, error);
}

Block BlockOf(const BlockFile& file) {
  const std::vector<uint8_t>& holder = file.kind == BlockFile::kWebPage ? file.module : file.bytes;
  Block block;
  std::copy_n(holder.begin() + static_cast<std::ptrdiff_t>(file.offset), menu::kTextBlockSize, block.begin());
  return block;
}

std::vector<uint8_t> WithBlock(const BlockFile& file, const Block& block) {
  if (file.kind != BlockFile::kWebPage) {
    std::vector<uint8_t> bytes = file.bytes;
    std::copy(block.begin(), block.end(), bytes.begin() + static_cast<std::ptrdiff_t>(file.offset));
    return bytes;
  }
  std::vector<uint8_t> module = file.module;
  std::copy(block.begin(), block.end(), module.begin() + static_cast<std::ptrdiff_t>(file.offset));
  std::vector<uint8_t> page;
  std::string error;
  // The page was read through the same element, so it has exactly one to replace.
  tools::ReplacePageModule(file.bytes, module, &page, &error);
  return page;
}

}  // namespace tools
