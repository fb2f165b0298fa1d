// sprite.cpp -- sprite quads: corner and texture arithmetic, then one strip to the device.
#include "gfx/sprite.h"

#include "core/sine_tables.h"
#include "gfx/device_handle.h"

void BuildSpriteVertices(const ImageTexture& target, float x, float y, int width, int height, int pivotX,
                         int pivotY, int srcX, int srcY, int srcWidth, int srcHeight, int angle, int alpha,
                         int rgb, SpriteVertex out[4]) {
  const uint32_t diffuse = (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(rgb) & 0xFFFFFFu);

  // The half-pixel shift puts the quad's edges between pixel centres; it is applied in the
  // quad's own frame, so it turns with the quad.
  const float left = -static_cast<float>(pivotX) - 0.5f;
  const float right = static_cast<float>(width) - static_cast<float>(pivotX) - 0.5f;
  const float top = -static_cast<float>(pivotY) - 0.5f;
  const float bottom = static_cast<float>(height) - static_cast<float>(pivotY) - 0.5f;

  const int a = angle & kAngleMask;
  const float s = SineTable[a];
  const float c = CosineTable[a];

  // The far edges are pulled in by a quarter texel so that the last texel row and column
  // are never sampled past their centre.
  const float w = static_cast<float>(target.width);
  const float h = static_cast<float>(target.height);
  const float uLeft = static_cast<float>(srcX) / w;
  const float uRight = (static_cast<float>(srcX) + static_cast<float>(srcWidth) - 0.25f) / w;
  const float vTop = static_cast<float>(srcY) / h;
  const float vBottom = (static_cast<float>(srcY) + static_cast<float>(srcHeight) - 0.25f) / h;

  const float dxs[4] = {left, right, left, right};
  const float dys[4] = {top, top, bottom, bottom};
  const float us[4] = {uLeft, uRight, uLeft, uRight};
  const float vs[4] = {vTop, vTop, vBottom, vBottom};
  for (int i = 0; i < 4; ++i) {
    const float dx = dxs[i];
    const float dy = dys[i];
    out[i].x = x + c * dx - s * dy;
    out[i].y = y + s * dx + c * dy;
    out[i].z = 1.0f;
    out[i].diffuse = diffuse;
    out[i].u = us[i];
    out[i].v = vs[i];
  }
}

int DrawSprite(const ImageTexture& target, float x, float y, int width, int height, int pivotX, int pivotY,
               int srcX, int srcY, int srcWidth, int srcHeight, int angle, int alpha, int rgb) {
  SpriteVertex vertices[4];
  BuildSpriteVertices(target, x, y, width, height, pivotX, pivotY, srcX, srcY, srcWidth, srcHeight, angle,
                      alpha, rgb, vertices);
  deviceHandle->SetVertexShader(dx::kSpriteVertexFormat);
  deviceHandle->DrawPrimitiveUP(dx::D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(SpriteVertex));
  return 0;
}
