// show_pictures.cpp -- the table of the six embedded pictures.
#include "gfx/show_pictures.h"

#include "data/embedded_assets.h"
#include "gfx/image_texture.h"

namespace gfx {

// Ties each picture's name to its embedded bytes, the address of their size and an alpha mode. The
// size is read through its pointer. A row added here needs kEmbeddedPictureCount raised, or the
// array will not compile.
const EmbeddedPicture kEmbeddedPictures[kEmbeddedPictureCount] = {
    {"logo", data::kAsset_logo_gif, &data::kAsset_logo_gif_size, AlphaSoftEdge5x5},
    {"balls", data::kAsset_balls_gif, &data::kAsset_balls_gif_size, AlphaSoftEdge5x5},
    {"font8", data::kAsset_font8_gif, &data::kAsset_font8_gif_size, AlphaSoftEdge3x3},
    {"font12", data::kAsset_font12_gif, &data::kAsset_font12_gif_size, AlphaSoftEdge3x3},
    {"font16", data::kAsset_font16_gif, &data::kAsset_font16_gif_size, AlphaColourKey},
    {"signature", data::kAsset_signature_gif, &data::kAsset_signature_gif_size, AlphaSoftEdge3x3},
};

}  // namespace gfx
