// stb_image_build.cpp -- the one build of Debian's stb_image in our programs: PNG and GIF from
// memory only (no file access, no other formats).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>
