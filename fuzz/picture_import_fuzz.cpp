// picture_import_fuzz.cpp -- any bytes as a maker's logo or signature: decoding (PNG or GIF),
// the size check before the pixels are decoded, the colour reduction and the GIF the show
// reads; what comes out must be a picture the show accepts for the slot.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/release_content.h"
#include "tools/releasekit/picture_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  // The logo's slot: decoding and the size check before the pixels are decoded. The colour
  // reduction of a whole logo takes seconds under the sanitizers, and it is the same code as
  // the signature's below.
  const tools::ImportTarget& logo = *tools::FindImportTarget("logo");
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::string error;
  if (tools::DecodePicture(bytes.data(), bytes.size(), logo.width, logo.height, &width, &height, &rgba,
                           &error)) {
    if (width > logo.width || height > logo.height ||
        rgba.size() != static_cast<size_t>(width) * height * 4) {
      std::abort();
    }
  } else if (error.empty()) {
    std::abort();
  }
  // The signature's slot: the whole import, whose picture the show must accept.
  const tools::ImportTarget& signature = *tools::FindImportTarget("signature");
  std::vector<uint8_t> gif;
  tools::ImportReport report;
  error.clear();
  if (!tools::ImportPicture(bytes.data(), bytes.size(), signature, &gif, &report, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!app::IsShowPicture({gif.data(), gif.size()}, signature.width, signature.height, &error)) std::abort();
  return 0;
}
