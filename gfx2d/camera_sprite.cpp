// A sprite standing in the 3D scene and turned towards the camera: its
// corners follow the right and up vectors of the model-view matrix.

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/renderer.h"
#include "gfx2d/drawing_state.h"
#include "gfx2d/gl_state_cache.h"
#include "gfx2d/vertex_list.h"

namespace vxl {

void drawSpriteFacingCamera(int32_t slotNumber, float x, float y, float z, float scale) {
  OpenGLDodureda* renderer = drawingRenderer();
  if (renderer == nullptr) return;
  const SpriteSlot* slot = slotForDrawing(*renderer, slotNumber);
  if (slot == nullptr) return;
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const float right[3] = {m[0], m[4], m[8]}, up[3] = {m[1], m[5], m[9]};
  // Half its pixel size in scene units at scale 1.
  const float halfWidth = static_cast<float>(slot->width / 4) * scale;
  const float height = static_cast<float>(slot->height / 2) * scale;
  const float s = (slot->width - 0.5f) / slot->textureWidth, t = (slot->height - 0.5f) / slot->textureHeight;

  TextVertexBuffer& buffer = textVertexBuffer();
  buffer.count = 0;
  auto corner = [&](float side, float rise, float u, float v) {
    float* out = buffer.append();
    out[0] = x + side * right[0] + rise * up[0];
    out[1] = y + side * right[1] + rise * up[1];
    out[2] = z + side * right[2] + rise * up[2];
    out[3] = u;
    out[4] = v;
  };
  corner(-halfWidth, 0, 0, 0);
  corner(halfWidth, 0, s, 0);
  corner(halfWidth, height, s, t);
  corner(-halfWidth, height, 0, t);

  renderer->sprites.bindSlotTextures(slotNumber, -1, false, nullptr);
  glState.textureWrap(0, GL_CLAMP_TO_EDGE);
  drawTexturedVertices(buffer, GL_TRIANGLE_FAN);
}

}  // namespace vxl
