// Free polygons with per-vertex colour and texture positions, gathered in
// the polygon buffer and drawn as one triangle fan.

#include <GL/gl.h>

#include <vxl/gfx2d.h>

#include "core/renderer.h"
#include "gfx2d/drawing_state.h"
#include "gfx2d/gl_state_cache.h"
#include "gfx2d/quad_batch.h"
#include "gfx2d/vertex_list.h"
#include "values/number_conversion.h"

namespace vxl {

void startPolygon(double slotNumber) {
  OpenGLDodureda* renderer = drawingRenderer();
  if (renderer == nullptr) return;
  int32_t slot = integerArgument(slotNumber);
  // Outside the table the polygon is drawn untextured, like for a negative
  // slot; the buffer is emptied either way, so no earlier vertices return.
  if (slot < 0 || slot >= spriteSlotCount) slot = -1;
  renderer->sprites.bindSlotTextures(slot, -1, false, nullptr);
  PolygonBuffer& buffer = polygonBuffer();
  buffer.reserveFor(8);
  buffer.count = 0;
}

void polygonVertex(double x, double y, double textureX, double textureY, double colourArgument) {
  OpenGLDodureda* renderer = drawingRenderer();
  if (renderer == nullptr) return;
  // Positions and texture positions are whole pixels, like every other
  // integer argument.
  const int32_t colour = integerArgument(colourArgument);
  float* v = polygonBuffer().append();
  v[0] = static_cast<float>(integerArgument(x));
  v[1] = static_cast<float>(integerArgument(y));
  const int32_t bound = renderer->sprites.boundSlot();
  if (bound >= 0) {
    const SpriteSlot& slot = renderer->sprites.slot(bound);
    v[2] = static_cast<float>(integerArgument(textureX)) / slot.textureWidth;
    v[3] = (slot.height - static_cast<float>(integerArgument(textureY))) / slot.textureHeight;
  } else {
    v[2] = v[3] = 0;
  }
  v[4] = (colour & 0xFF) / 255.0f;
  v[5] = ((colour >> 8) & 0xFF) / 255.0f;
  v[6] = ((colour >> 16) & 0xFF) / 255.0f;
  v[7] = colour == renderer->sprites.spriteColourKey ? 0.0f : renderer->alpha;
}

// The count is kept: ending twice draws the polygon twice.
void endPolygon() {
  OpenGLDodureda* renderer = drawingRenderer();
  if (renderer == nullptr) return;
  PolygonBuffer& buffer = polygonBuffer();
  if (buffer.data() == nullptr) return;
  const bool textured = renderer->sprites.boundSlot() >= 0;
  quadBatch.flush();  // drawn before the state below changes
  glState.setCapability(GlStateCache::colourMaterial, true);
  glEnable(GL_DITHER);
  glShadeModel(GL_SMOOTH);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, PolygonBuffer::stride, buffer.data());
  if (textured) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, PolygonBuffer::stride, buffer.data() + 2);
  }
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_FLOAT, PolygonBuffer::stride, buffer.data() + 4);
  applySmoothing(*renderer);
  glDrawArrays(GL_TRIANGLE_FAN, 0, buffer.count);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glShadeModel(GL_FLAT);
  glState.enableTexturing(0, true);
  glState.forgetColour();  // the colour array left it undefined
  glState.colour(1, 1, 1, renderer->alpha);
  glDisable(GL_DITHER);
  glState.setCapability(GlStateCache::colourMaterial, false);
}

}  // namespace vxl
