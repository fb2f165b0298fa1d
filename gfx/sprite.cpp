// sprite.cpp -- sprite quads: corner and texture arithmetic, then one strip to the device.
#include "gfx/sprite.h"

namespace gfx {

void BuildSpriteVertices(const core::SineTables& tables, const ImageTexture& target, const SpriteQuad& quad,
                         core::SpriteVertex out[4]) {
  const uint32_t diffuse = (static_cast<uint32_t>(quad.alpha) << 24) | (quad.rgb & 0xFFFFFFu);

  // The half-pixel shift puts the quad's edges between pixel centres; it is applied in the
  // quad's own frame, so it turns with the quad.
  const float left = -static_cast<float>(quad.pivotX) - 0.5f;
  const float right = static_cast<float>(quad.width) - static_cast<float>(quad.pivotX) - 0.5f;
  const float top = -static_cast<float>(quad.pivotY) - 0.5f;
  const float bottom = static_cast<float>(quad.height) - static_cast<float>(quad.pivotY) - 0.5f;

  const int a = quad.angle & core::kAngleMask;
  const float s = tables.SineTable[a];
  const float c = tables.CosineTable[a];

  // The far edges are pulled in by a quarter texel so that the last texel row and column
  // are never sampled past their centre.
  const float w = static_cast<float>(target.width);
  const float h = static_cast<float>(target.height);
  const float uLeft = static_cast<float>(quad.srcX) / w;
  const float uRight = (static_cast<float>(quad.srcX) + static_cast<float>(quad.srcWidth) - 0.25f) / w;
  const float vTop = static_cast<float>(quad.srcY) / h;
  const float vBottom = (static_cast<float>(quad.srcY) + static_cast<float>(quad.srcHeight) - 0.25f) / h;

  const float dxs[4] = {left, right, left, right};
  const float dys[4] = {top, top, bottom, bottom};
  const float us[4] = {uLeft, uRight, uLeft, uRight};
  const float vs[4] = {vTop, vTop, vBottom, vBottom};
  for (int i = 0; i < 4; ++i) {
    const float dx = dxs[i];
    const float dy = dys[i];
    out[i].x = quad.x + c * dx - s * dy;
    out[i].y = quad.y + s * dx + c * dy;
    out[i].z = 1.0f;
    out[i].diffuse = diffuse;
    out[i].u = us[i];
    out[i].v = vs[i];
  }
}

void DrawSprite(const DrawContext& context, const ImageTexture& target, const SpriteQuad& quad) {
  core::SpriteVertex vertices[4];
  BuildSpriteVertices(context.tables, target, quad, vertices);
  context.device.SetVertexShader(dx::kSpriteVertexFormat);
  context.device.DrawPrimitiveUP(dx::D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(core::SpriteVertex));
}

}  // namespace gfx
