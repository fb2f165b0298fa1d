// block_file.cpp -- finding the text block in our files by its separators, swapping it, and
// writing files through a temporary file and a rename.
#include "tools/textkit/block_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/common/web_page.h"

namespace tools {
namespace {

bool OneBlock(const std::vector<uint8_t>& bytes, const char* what, std::size_t* offset, std::string* error) {
  const std::vector<std::size_t> found = FindBlocks(bytes.data(), bytes.size());
  if (found.size() == 1) {
    *offset = found[0];
    return true;
  }
  *error = found.empty()
               ? std::string("no text block in ") + what + " (its five separators were not found)"
               : std::to_string(found.size()) + " text blocks in " + what + "; expected exactly one";
  return false;
}

}  // namespace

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

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot read " + path;
    return false;
  }
  bytes->clear();
  uint8_t chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) *error = "cannot read " + path;
  return !failed;
}

bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        const std::string& modeFrom, std::string* error) {
  namespace fs = std::filesystem;
  const std::string temp = path + ".partial";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f != nullptr;
  if (ok) {
    ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
  }
  std::error_code code;
  if (ok) {
    const fs::perms mode = fs::status(modeFrom, code).permissions();
    if (!code) fs::permissions(temp, mode, fs::perm_options::replace, code);
    ok = !code;
  }
  if (ok) {
    fs::rename(temp, path, code);
    ok = !code;
  }
  if (!ok) {
    fs::remove(temp, code);
    *error = "cannot write " + path;
  }
  return ok;
}

bool LoadBlockSource(const std::string& path, Block* block, std::string* report) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadFileBytes(path, &bytes, &error)) {
    *report = error + "\n";
    return false;
  }
  if (bytes.size() == static_cast<std::size_t>(menu::kTextBlockSize) && HasSeparators(bytes.data())) {
    std::copy(bytes.begin(), bytes.end(), block->begin());
    return true;
  }
  TextDocument doc;
  std::vector<Problem> problems;
  const bool ok = ParseAndCheck(std::string(bytes.begin(), bytes.end()), &doc, &problems);
  *report = FormatProblems(path, problems);
  if (ok) *block = BuildBlock(doc);
  return ok;
}

}  // namespace tools
