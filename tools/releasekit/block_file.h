// block_file.h -- where the text block sits in a file of ours (a program for Linux or Windows,
// the web page with its module inside, or a raw 2616-byte block), how to read it out, put a
// new one in (tools/releasekit/kit_files.h reads and writes the files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/releasekit/text_format.h"

namespace tools {

// Every offset in data[0..size) at which the five separators sit at their offsets within a
// block; linear in size whatever the bytes.
std::vector<std::size_t> FindBlocks(const uint8_t* data, std::size_t size);

// A file holding one text block.
struct BlockFile {
  enum Kind { kRawBlock, kProgram, kWebPage } kind = kProgram;
  std::vector<uint8_t> bytes;   // the file as read
  std::vector<uint8_t> module;  // the web page's decoded element (the deflated module); empty otherwise
  std::size_t offset = 0;       // of the block, in `bytes` (or in `module` for the page)
  // The web page's module as the browser compiles it: `module` inflated (or `module` itself, in
  // a page from before the module was deflated); empty otherwise.
  std::vector<uint8_t> inflated;
};

// The bytes a raw deflate stream (no header, no checksum) inflates to, at most 8 MiB of them.
// False with a one-line reason when the stream is damaged, cut short or inflates to more.
bool InflateRaw(const std::vector<uint8_t>& stream, std::vector<uint8_t>* out, std::string* error);

// Recognises the file and finds its one block. Fails with a one-line reason when there is no
// block, or more than one, or the page's element does not inflate to a WebAssembly module.
bool LocateBlock(std::vector<uint8_t> bytes, BlockFile* file, std::string* error);

Block BlockOf(const BlockFile& file);
// The file's bytes with `block` in place of its block (the page's module re-encoded).
std::vector<uint8_t> WithBlock(const BlockFile& file, const Block& block);

}  // namespace tools
