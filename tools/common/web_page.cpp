// web_page.cpp -- locating the module element in the page and its base64 coding.
#include "tools/common/web_page.h"

#include <algorithm>
#include <cstring>

namespace tools {
namespace {

// Matched byte for byte, so an element with other spacing, quoting or attribute order is not
// found.
constexpr char kOpenTag[] = "<script id=\"intro-wasm\" type=\"application/octet-stream\">";
constexpr char kReleaseOpenTag[] = "<script id=\"intro-release\" type=\"application/octet-stream\">";
constexpr char kCloseTag[] = "</script>";
// A character's index here is its six-bit value; encoder and decoder share the table.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The span of the element's contents: [begin, end). False unless exactly one element is there.
bool FindContents(const std::vector<uint8_t>& page, size_t* begin, size_t* end, std::string* error,
                  const char* openTag = kOpenTag, const char* what = "WebAssembly module") {
  // Offset of the first match at or after from, or npos. The page is raw bytes without a
  // terminator, hence std::search and not a string function.
  const auto find = [&page](const char* text, size_t from) {
    const size_t length = std::strlen(text);
    const auto at =
        std::search(page.begin() + static_cast<std::ptrdiff_t>(from), page.end(), text, text + length);
    return at == page.end() ? std::string::npos : static_cast<size_t>(at - page.begin());
  };
  const size_t open = find(openTag, 0);
  if (open == std::string::npos) {
    *error = std::string("no ") + what + " element in the page";
    return false;
  }
  const size_t start = open + std::strlen(openTag);
  // A second element would leave it open which one to read or replace, so the page is refused.
  if (find(openTag, start) != std::string::npos) {
    *error = std::string("more than one ") + what + " element in the page";
    return false;
  }
  // The base64 alphabet has no '<', so the first closing tag after the contents is the element's
  // own.
  const size_t close = find(kCloseTag, start);
  if (close == std::string::npos) {
    *error = std::string("the ") + what + " element is not closed";
    return false;
  }
  *begin = start;
  *end = close;
  return true;
}

// The value 0 to 63, or -1 for any other byte. Zero is tested first because strchr would match the
// table's terminator and give 64.
int DigitValue(uint8_t c) {
  const char* at = c != 0 ? std::strchr(kAlphabet, c) : nullptr;
  return at ? static_cast<int>(at - kAlphabet) : -1;
}

// Strict decoding: a line break, a space or a missing '=' makes it fail. Empty text succeeds with
// no bytes. On failure out may already hold the groups decoded so far.
bool DecodeBase64(const uint8_t* text, size_t length, std::vector<uint8_t>* out) {
  if (length % 4 != 0) return false;
  out->clear();
  out->reserve(length / 4 * 3);
  for (size_t i = 0; i < length; i += 4) {
    const bool last = i + 4 == length;
    // Only the last group may be padded. An '=' in an earlier group reaches DigitValue, which
    // rejects it.
    const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    if (padding == 1 && text[i + 2] == '=') return false;  // "x=y=" is not padding
    uint32_t group = 0;
    for (int k = 0; k < 4; ++k) {
      // Padded places count as zero bits. "TWE=" has the values 19, 22, 4 and 0, a group of
      // 0x4D6100, and one padding character leaves the two bytes 4D 61.
      const int value = k >= 4 - padding ? 0 : DigitValue(text[i + k]);
      if (value < 0) return false;
      group = group << 6 | static_cast<uint32_t>(value);
    }
    out->push_back(static_cast<uint8_t>(group >> 16));
    // One '=' drops the last byte of the group, two drop the last two.
    if (padding < 2) out->push_back(static_cast<uint8_t>(group >> 8));
    if (padding < 1) out->push_back(static_cast<uint8_t>(group));
  }
  return true;
}

// Appends to out without clearing it; the callers pass a vector that already holds the page's
// start or the opening tag.
void EncodeBase64(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* out) {
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    // A short last group is filled up with zero bits: the single byte 4D gives "TQ==", the bytes
    // 4D 61 give "TWE=".
    uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (left > 2) group |= bytes[i + 2];
    out->push_back(static_cast<uint8_t>(kAlphabet[group >> 18 & 63]));
    out->push_back(static_cast<uint8_t>(kAlphabet[group >> 12 & 63]));
    out->push_back(left > 1 ? static_cast<uint8_t>(kAlphabet[group >> 6 & 63]) : '=');
    out->push_back(left > 2 ? static_cast<uint8_t>(kAlphabet[group & 63]) : '=');
  }
}

bool Contains(const std::vector<uint8_t>& page, const char* text) {
  return std::search(page.begin(), page.end(), text, text + std::strlen(text)) != page.end();
}

}  // namespace

// Looks only for the opening tag. A repeated or unclosed element still passes here and is reported
// by ExtractPageModule or ReplacePageModule.
bool IsWebPage(const std::vector<uint8_t>& file) {
  const size_t length = std::strlen(kOpenTag);
  return std::search(file.begin(), file.end(), kOpenTag, kOpenTag + length) != file.end();
}

bool ExtractPageModule(const std::vector<uint8_t>& page, std::vector<uint8_t>* module, std::string* error) {
  size_t begin = 0, end = 0;
  if (!FindContents(page, &begin, &end, error)) return false;
  if (!DecodeBase64(page.data() + begin, end - begin, module)) {
    *error = "the WebAssembly module element does not hold base64";
    return false;
  }
  return true;
}

bool ReplacePageModule(const std::vector<uint8_t>& page, const std::vector<uint8_t>& module,
                       std::vector<uint8_t>* result, std::string* error) {
  size_t begin = 0, end = 0;
  if (!FindContents(page, &begin, &end, error)) return false;
  std::vector<uint8_t> out(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(begin));
  // Old contents out, new base64 in, four characters for each started group of three bytes: a
  // module of 5 bytes takes 8.
  out.reserve(page.size() - (end - begin) + (module.size() + 2) / 3 * 4);
  EncodeBase64(module, &out);
  out.insert(out.end(), page.begin() + static_cast<std::ptrdiff_t>(end), page.end());
  *result = std::move(out);
  return true;
}

bool ExtractPageRelease(const std::vector<uint8_t>& page, std::vector<uint8_t>* pack, std::string* error) {
  pack->clear();
  // Having no release element is a normal state, so it succeeds with an empty pack, while a
  // missing module element is an error.
  if (!Contains(page, kReleaseOpenTag)) return true;
  size_t begin = 0, end = 0;
  if (!FindContents(page, &begin, &end, error, kReleaseOpenTag, "release pack")) return false;
  if (!DecodeBase64(page.data() + begin, end - begin, pack)) {
    *error = "the page's release pack element does not hold base64";
    return false;
  }
  return true;
}

std::vector<uint8_t> WithPageRelease(const std::vector<uint8_t>& page, const std::vector<uint8_t>& pack) {
  std::vector<uint8_t> out = page;
  size_t begin = 0, end = 0;
  std::string error;
  if (Contains(page, kReleaseOpenTag) &&
      FindContents(page, &begin, &end, &error, kReleaseOpenTag, "release pack")) {
    // The element and the line end the kit wrote after it go.
    size_t from = begin - std::strlen(kReleaseOpenTag);
    // FindContents gives the contents only, so the span is widened by both tags to take out the
    // whole element.
    size_t to = end + std::strlen(kCloseTag);
    // Takes the line end that is added below, so putting a pack in and taking it out again gives
    // back the same page.
    if (to < out.size() && out[to] == '\n') ++to;
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(from), out.begin() + static_cast<std::ptrdiff_t>(to));
  }
  // Searched in out, not in page, because the erase may have moved the module's element. Without
  // exactly one closed module element there is no place for the pack, and out is returned without
  // it.
  if (pack.empty() || !FindContents(out, &begin, &end, &error)) return out;
  // Right after the module's element, on a line of its own.
  std::vector<uint8_t> element(kReleaseOpenTag, kReleaseOpenTag + std::strlen(kReleaseOpenTag));
  EncodeBase64(pack, &element);
  element.insert(element.end(), kCloseTag, kCloseTag + std::strlen(kCloseTag));
  element.push_back('\n');
  size_t at = end + std::strlen(kCloseTag);
  // Steps past the module's own line end, if there is one, so the new element starts on the next
  // line.
  if (at < out.size() && out[at] == '\n') ++at;
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), element.begin(), element.end());
  return out;
}

}  // namespace tools
