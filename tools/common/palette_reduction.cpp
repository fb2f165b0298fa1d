// palette_reduction.cpp -- the one call sequence into libimagequant that every program shares.
#include "tools/common/palette_reduction.h"

#include <libimagequant.h>

#include <memory>

namespace tools {
namespace {

// Reduces an RGBA picture to a palette and one index a pixel. ReducePalette makes the
// libimagequant attributes, image and result in that order, each needed for the next, then maps
// the pixels and copies the palette out. LiqDeleter picks the matching destroy call by handle
// type, so an early return frees whatever exists by then, the newest first.
struct LiqDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};

}  // namespace

bool ReducePalette(int width, int height, const std::vector<uint8_t>& rgba, ReducedPicture* out,
                   std::string* error) {
  const std::size_t count = static_cast<std::size_t>(width) * height;
  // A 2 by 2 picture needs exactly 16 bytes. The sizes are tested first, so a count made from a
  // negative one is never compared.
  if (width <= 0 || height <= 0 || rgba.size() != count * 4) {
    *error = "the picture's pixels do not fill its size";
    return false;
  }
  std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), 256) != LIQ_OK) {
    *error = "the quantiser could not be set up";
    return false;
  }
  std::unique_ptr<liq_image, LiqDeleter> image(
      liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
  liq_result* raw = nullptr;
  if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) {
    *error = "the quantiser could not reduce the picture to 256 colours";
    return false;
  }
  std::unique_ptr<liq_result, LiqDeleter> result(raw);
  liq_set_dithering_level(result.get(), 1.0f);
  out->indices.assign(count, 0);
  if (liq_write_remapped_image(result.get(), image.get(), out->indices.data(), out->indices.size()) !=
      LIQ_OK) {
    *error = "the quantiser could not map the picture";
    return false;
  }
  // The palette is final only once the picture is mapped.
  const liq_palette* palette = liq_get_palette(result.get());
  out->palette.clear();
  for (unsigned i = 0; i < palette->count && i < 256; ++i) {
    const liq_color& c = palette->entries[i];
    // Four bytes an entry, so index 3 finds its colour at bytes 12 to 15.
    out->palette.insert(out->palette.end(), {c.r, c.g, c.b, c.a});
  }
  return true;
}

}  // namespace tools
