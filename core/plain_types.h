// plain_types.h -- the plain records every layer shares: colours, the window handle, the matrix
// and the two vertex records. They sit at the bottom, below the platform seams, so that the
// portable code and every backend speak the same records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core {

// An ARGB colour: alpha in bits 24-31, then red, green and blue; in memory B, G, R, A.
using ArgbColour = uint32_t;

// A window of the platform's window system; only the backend that made it looks inside.
using WindowHandle = void*;

// A run of bytes someone else owns and keeps alive while it is looked at.
struct ByteView {
  const uint8_t* data = nullptr;
  size_t size = 0;
  bool empty() const { return size == 0; }
};

// A 4x4 matrix in the row-vector convention (translation in the fourth row).
struct Matrix {
  float m[4][4];
};

// One corner of a textured quad, untransformed (format XYZ | DIFFUSE | TEX1, 0x142).
struct SpriteVertex {
  float x;
  float y;
  float z;
  ArgbColour diffuse;
  float u;
  float v;
};
static_assert(sizeof(SpriteVertex) == 24, "the device reads 24-byte sprite vertices");

// One corner of an untextured quad in screen pixels (format XYZRHW | DIFFUSE, 0x44).
struct ScreenVertex {
  float x;
  float y;
  float z;
  float rhw;
  ArgbColour diffuse;
};
static_assert(sizeof(ScreenVertex) == 20, "the device reads 20-byte screen vertices");

}  // namespace core
