// web_page.cpp -- locating the module element in the page and its base64 coding.
#include "tools/common/web_page.h"

#include <algorithm>
#include <cstring>

namespace tools {
namespace {

constexpr char kOpenTag[] = "<script id=\"intro-wasm\" type=\"application/octet-stream\">";
constexpr char kCloseTag[] = "</script>";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kWasmMagic[] = {0x00, 0x61, 0x73, 0x6D};

// The span of the element's contents: [begin, end). False unless exactly one element is there.
bool FindContents(const std::vector<uint8_t>& page, size_t* begin, size_t* end, std::string* error) {
  const auto find = [&page](const char* text, size_t from) {
    const size_t length = std::strlen(text);
    const auto at =
        std::search(page.begin() + static_cast<std::ptrdiff_t>(from), page.end(), text, text + length);
    return at == page.end() ? std::string::npos : static_cast<size_t>(at - page.begin());
  };
  const size_t open = find(kOpenTag, 0);
  if (open == std::string::npos) {
    *error = "no WebAssembly module element (id intro-wasm) in the page";
    return false;
  }
  const size_t start = open + std::strlen(kOpenTag);
  if (find(kOpenTag, start) != std::string::npos) {
    *error = "more than one WebAssembly module element in the page";
    return false;
  }
  const size_t close = find(kCloseTag, start);
  if (close == std::string::npos) {
    *error = "the WebAssembly module element is not closed";
    return false;
  }
  *begin = start;
  *end = close;
  return true;
}

int DigitValue(uint8_t c) {
  const char* at = c != 0 ? std::strchr(kAlphabet, c) : nullptr;
  return at ? static_cast<int>(at - kAlphabet) : -1;
}

bool DecodeBase64(const uint8_t* text, size_t length, std::vector<uint8_t>* out) {
  if (length % 4 != 0) return false;
  out->clear();
  out->reserve(length / 4 * 3);
  for (size_t i = 0; i < length; i += 4) {
    const bool last = i + 4 == length;
    const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    if (padding == 1 && text[i + 2] == '=') return false;  // "x=y=" is not padding
    uint32_t group = 0;
    for (int k = 0; k < 4; ++k) {
      const int value = k >= 4 - padding ? 0 : DigitValue(text[i + k]);
      if (value < 0) return false;
      group = group << 6 | static_cast<uint32_t>(value);
    }
    out->push_back(static_cast<uint8_t>(group >> 16));
    if (padding < 2) out->push_back(static_cast<uint8_t>(group >> 8));
    if (padding < 1) out->push_back(static_cast<uint8_t>(group));
  }
  return true;
}

void EncodeBase64(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* out) {
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (left > 2) group |= bytes[i + 2];
    out->push_back(static_cast<uint8_t>(kAlphabet[group >> 18 & 63]));
    out->push_back(static_cast<uint8_t>(kAlphabet[group >> 12 & 63]));
    out->push_back(left > 1 ? static_cast<uint8_t>(kAlphabet[group >> 6 & 63]) : '=');
    out->push_back(left > 2 ? static_cast<uint8_t>(kAlphabet[group & 63]) : '=');
  }
}

}  // namespace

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
  if (module->size() < 8 || !std::equal(kWasmMagic, kWasmMagic + 4, module->begin())) {
    *error = "the page's element does not hold a WebAssembly module";
    return false;
  }
  return true;
}

bool ReplacePageModule(const std::vector<uint8_t>& page, const std::vector<uint8_t>& module,
                       std::vector<uint8_t>* result, std::string* error) {
  size_t begin = 0, end = 0;
  if (!FindContents(page, &begin, &end, error)) return false;
  std::vector<uint8_t> out(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(begin));
  out.reserve(page.size() - (end - begin) + (module.size() + 2) / 3 * 4);
  EncodeBase64(module, &out);
  out.insert(out.end(), page.begin() + static_cast<std::ptrdiff_t>(end), page.end());
  *result = std::move(out);
  return true;
}

}  // namespace tools
