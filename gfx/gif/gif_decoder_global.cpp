// gif_decoder_global.cpp -- the program's one decoder object.
#include "gfx/gif/gif_decoder.h"

GifDecoder gifDecoder;
