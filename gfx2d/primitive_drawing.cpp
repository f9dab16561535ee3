// Points, lines and filled rectangles, untextured, plus the alpha mode and
// smoothing switches. Primitives are drawn with the alpha test off, so the
// transparent colour writes alpha 0 instead of nothing.

#include <GL/gl.h>

#include <cmath>

#include <vxl/gfx2d.h>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "gfx2d/drawing_state.h"
#include "gfx2d/gl_state_cache.h"
#include "gfx2d/quad_batch.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

// Prepares primitive drawing and returns the renderer, or null.
OpenGLDodureda* beginPrimitive(double colourArgument) {
  OpenGLDodureda* renderer = drawingRenderer();
  if (renderer == nullptr) return nullptr;
  const int32_t colour = integerArgument(colourArgument);
  quadBatch.flush();  // drawn under another projection
  glState.setCapability(GlStateCache::alphaTest, false);
  const GLubyte alpha =
      colour == renderer->sprites.spriteColourKey ? 0 : static_cast<GLubyte>(renderer->alpha * 255);
  glState.colourBytes(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, alpha);
  renderer->sprites.bindSlotTextures(-1, -1, false, nullptr);
  // A third of a pixel in: lines and points land on the pixels they name.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glTranslatef(0.375f, 0.375f, 0);
  glMatrixMode(GL_MODELVIEW);
  return renderer;
}

void endPrimitive(const OpenGLDodureda& renderer) {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glState.colour(1, 1, 1, renderer.alpha);
  glState.setCapability(GlStateCache::alphaTest, true);
}

float coordinate(double value) { return static_cast<float>(integerArgument(value)); }

}  // namespace

void setPixel(double x, double y, double colour) {
  OpenGLDodureda* renderer = beginPrimitive(colour);
  if (renderer == nullptr) return;
  glBegin(GL_POINTS);
  glVertex2f(coordinate(x), coordinate(y));
  glEnd();
  endPrimitive(*renderer);
}

void drawLine(double x1, double y1, double x2, double y2, double colour) {
  OpenGLDodureda* renderer = beginPrimitive(colour);
  if (renderer == nullptr) return;
  glBegin(GL_LINES);
  glVertex2f(coordinate(x1), coordinate(y1));
  glVertex2f(coordinate(x2), coordinate(y2));
  glEnd();
  glBegin(GL_POINTS);  // lines leave their end point unlit
  glVertex2f(coordinate(x2), coordinate(y2));
  glEnd();
  endPrimitive(*renderer);
}

void drawRectangle(double xArgument, double yArgument, double widthArgument, double heightArgument,
                   double colour) {
  OpenGLDodureda* renderer = beginPrimitive(colour);
  if (renderer == nullptr) return;
  const double x = integerArgument(xArgument), y = integerArgument(yArgument);
  const double w = integerArgument(widthArgument), h = integerArgument(heightArgument);
  const float left = static_cast<float>(w < 0 ? x + w + 1 : x);
  const float right = static_cast<float>(w < 0 ? x + 1 : x + w);
  const float top = static_cast<float>(h < 0 ? y + h + 1 : y);
  const float bottom = static_cast<float>(h < 0 ? y + 1 : y + h);
  glBegin(GL_TRIANGLE_FAN);
  glVertex2f(left, bottom);
  glVertex2f(right, bottom);
  glVertex2f(right, top);
  glVertex2f(left, top);
  glEnd();
  endPrimitive(*renderer);
}

void setAlphaMode(double mode) {
  if (OpenGLDodureda* renderer = drawingRenderer()) applyAlphaMode(*renderer, static_cast<float>(mode));
}

void setSmoothing(double on) {
  if (runtime.renderer != nullptr) runtime.renderer->smoothing = on != 0;
}

}  // namespace vxl
