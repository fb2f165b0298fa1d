// gif_decoder_global.cpp -- the program's one decoder object.
#include "gfx/gif/gif_decoder.h"

// The decoder is made before the application object and every other global, and so destroyed after
// them at exit: whatever global loads pictures finds it ready and never outlives it. Objects in
// different source files are otherwise made in link order, which would put the application first.
#if defined(__GNUC__)
GifDecoder gifDecoder __attribute__((init_priority(1000)));
#else
GifDecoder gifDecoder;
#endif
