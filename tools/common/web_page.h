// web_page.h -- the WebAssembly module inside the show's web page (intro.html): found, decoded,
// and put back after it was changed. The page keeps the module, deflated, as standard base64 on
// one line in the element <script id="intro-wasm" type="application/octet-stream">; a maker's
// release pack rides in an element of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// True when the bytes look like the show's page (they hold the module's element).
bool IsWebPage(const std::vector<uint8_t>& file);

// The element's decoded bytes: the module as one raw deflate stream (the text block stored in it
// verbatim; a page from before the stream held the module's bytes themselves). False with a
// one-line reason when the element is missing, repeated, or its contents are not base64.
bool ExtractPageModule(const std::vector<uint8_t>& page, std::vector<uint8_t>* module, std::string* error);

// The page with the element's contents replaced by the base64 of `module`; everything else
// stays byte for byte. False with a one-line reason when the page has no single element.
bool ReplacePageModule(const std::vector<uint8_t>& page, const std::vector<uint8_t>& module,
                       std::vector<uint8_t>* result, std::string* error);

// The release pack the page carries in <script id="intro-release" type="application/octet-stream">
// (base64 on one line, right after the module's element): an empty `pack` when the page has
// none. False with a one-line reason when the element is repeated, unclosed or not base64.
bool ExtractPageRelease(const std::vector<uint8_t>& page, std::vector<uint8_t>* pack, std::string* error);

// The page with its release element (if any) taken out and, when `pack` is not empty, one
// holding `pack` put in; everything else stays byte for byte.
std::vector<uint8_t> WithPageRelease(const std::vector<uint8_t>& page, const std::vector<uint8_t>& pack);

}  // namespace tools
