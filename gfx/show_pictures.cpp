// show_pictures.cpp -- the table of the six embedded pictures.
#include "gfx/show_pictures.h"

#include "data/embedded_assets.h"
#include "gfx/image_texture.h"

const EmbeddedPicture kEmbeddedPictures[kEmbeddedPictureCount] = {
    {"logo", kAsset_logo_gif, &kAsset_logo_gif_size, AlphaSoftEdge5x5},
    {"balls", kAsset_balls_gif, &kAsset_balls_gif_size, AlphaSoftEdge5x5},
    {"font8", kAsset_font8_gif, &kAsset_font8_gif_size, AlphaSoftEdge3x3},
    {"font12", kAsset_font12_gif, &kAsset_font12_gif_size, AlphaSoftEdge3x3},
    {"font16", kAsset_font16_gif, &kAsset_font16_gif_size, AlphaColourKey},
    {"signature", kAsset_signature_gif, &kAsset_signature_gif_size, AlphaSoftEdge3x3},
};
