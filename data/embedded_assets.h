// embedded_assets.h -- the pictures and the module carried inside the program image.
// The bytes come from data/assets (generated from the readable sources in data/).
#pragma once

#include <cstddef>

extern const unsigned char kAsset_logo_gif[];
extern const std::size_t kAsset_logo_gif_size;
extern const unsigned char kAsset_balls_gif[];
extern const std::size_t kAsset_balls_gif_size;
extern const unsigned char kAsset_font8_gif[];
extern const std::size_t kAsset_font8_gif_size;
extern const unsigned char kAsset_font12_gif[];
extern const std::size_t kAsset_font12_gif_size;
extern const unsigned char kAsset_font16_gif[];
extern const std::size_t kAsset_font16_gif_size;
extern const unsigned char kAsset_signature_gif[];
extern const std::size_t kAsset_signature_gif_size;
extern const unsigned char kAsset_song_fc14[];
extern const std::size_t kAsset_song_fc14_size;
