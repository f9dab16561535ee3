/*
 * Shared drawing helpers: finding the renderer with a live context, checking slot numbers, one
 * vertex-array draw of the text buffer, the shortcuts switch, the alpha mode, and the two vertex
 * buffers that are built once and reused.
 */
#include "gfx2d/drawing_state.h"

#include <GL/gl.h>

#include <cmath>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "gfx2d/gl_state_cache.h"
#include "gfx2d/vertex_list.h"

namespace vxl {

OpenGLDodureda* drawingRenderer() {
  OpenGLDodureda* renderer = runtime.renderer;
  return renderer != nullptr && renderer->contextAlive ? renderer : nullptr;
}

const SpriteSlot* slotForDrawing(OpenGLDodureda& renderer, int32_t slot) {
  return isSlotNumber(slot) ? &renderer.sprites.slot(slot) : nullptr;
}

void drawTexturedVertices(const TextVertexBuffer& buffer, unsigned mode) {
  // Quads already batched are drawn first, so they land beneath these vertices as their order of
  // calls says.
  quadBatch.flush();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // Each vertex holds three position floats and then two texture coordinates, stride apart, so the
  // texture pointer starts three floats in.
  glVertexPointer(3, GL_FLOAT, TextVertexBuffer::stride, buffer.storage.get());
  glTexCoordPointer(2, GL_FLOAT, TextVertexBuffer::stride, buffer.storage.get() + 3);
  glDrawArrays(mode, 0, buffer.count);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

namespace {
bool shortcuts = true;
}  // namespace

void setDrawingShortcuts(bool on) {
  shortcuts = on;
  // Batching and state caching always follow the switch together.
  quadBatch.setBatching(on);
  glState.setCaching(on);
}

bool drawingShortcuts() { return shortcuts; }

void applySmoothing(const OpenGLDodureda& renderer) {
  glState.textureFilter(0, renderer.smoothing ? GL_LINEAR : GL_NEAREST);
}

void applyAlphaMode(OpenGLDodureda& renderer, float mode) {
  // A positive mode adds the source onto the frame and a negative one blends it over. Zero or NaN
  // switches blending off. For example, -0.5 blends at alpha 0.5, and 3 adds at alpha 1 after
  // clamping.
  glState.setCapability(GlStateCache::blend, mode > 0 || mode < 0);  // NaN: off
  if (mode > 0) {
    glState.blendFunction(GL_SRC_ALPHA, GL_ONE);
  } else if (mode < 0) {
    glState.blendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  float alpha = std::fabs(mode);
  if (alpha == 0 || std::isnan(alpha)) alpha = 1;
  if (alpha > 1) alpha = 1;
  renderer.alpha = alpha;
  glState.colour(1, 1, 1, alpha);
}

PolygonBuffer& polygonBuffer() {
  // Built on first use and shared by every caller.
  static PolygonBuffer buffer;
  return buffer;
}

TextVertexBuffer& textVertexBuffer() {
  static TextVertexBuffer buffer;
  return buffer;
}

}  // namespace vxl
