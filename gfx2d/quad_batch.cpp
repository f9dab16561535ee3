/*
 * Grows and draws the quad batch. add stores four corners per quad in vertices_, and makeRoom
 * grows that storage from 1024 quads by doubling up to maxQuads, after which it flushes instead.
 * draw hands the array to GL as client-side vertex and texture arrays and resets the count. Fans
 * use glMultiDrawArrays over fixed four-vertex ranges when the driver has it, and one glDrawArrays
 * per quad otherwise. With batching off, drawAlone sends each quad in immediate mode.
 */
#include "gfx2d/quad_batch.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <vector>

#include "core/gl_extensions.h"

namespace vxl {

QuadBatch quadBatch;

namespace {

constexpr int32_t firstCapacity = 1024;

// glMultiDrawArrays (OpenGL 1.4), or null where the driver lacks it.
PFNGLMULTIDRAWARRAYSPROC multiDrawArrays() {
  // Looked up once on first use; a null result is kept too, so the per-quad fallback is taken
  // every time after that.
  static const auto entry = reinterpret_cast<PFNGLMULTIDRAWARRAYSPROC>(glEntryPoint("glMultiDrawArrays"));
  return entry;
}

// The first vertex and vertex count of each fan of a full batch.
struct FanRanges {
  std::vector<GLint> firsts;
  std::vector<GLsizei> counts;
  // Built once for a full batch: fan i starts at vertex 4 times i, so quad 3 starts at vertex 12.
  // Smaller batches use only the first quads_ entries.
  FanRanges() : firsts(QuadBatch::maxQuads), counts(QuadBatch::maxQuads, 4) {
    for (int32_t i = 0; i < QuadBatch::maxQuads; ++i) firsts[i] = 4 * i;
  }
};

GLenum primitiveOf(QuadBatch::Shape shape) {
  return shape == QuadBatch::Shape::quads ? GL_QUADS : GL_TRIANGLE_FAN;
}

}  // namespace

void QuadBatch::setBatching(bool on) {
  // Quads gathered under the old mode are drawn before the switch.
  flush();
  batching_ = on;
}

void QuadBatch::makeRoom() {
  // The storage is already at its largest, so the batch is drawn and emptied instead of grown.
  if (capacity_ == maxQuads) {
    flush();
    return;
  }
  // Capacity goes 0, 1024, 2048 and so on up to 16384.
  const int32_t bigger = capacity_ == 0 ? firstCapacity : std::min(capacity_ * 2, maxQuads);
  std::unique_ptr<BatchVertex[]> moved(new BatchVertex[static_cast<size_t>(bigger) * 4]);
  // Only the quads gathered so far are carried into the larger array.
  std::copy_n(vertices_.get(), static_cast<size_t>(quads_) * 4, moved.get());
  vertices_ = std::move(moved);
  capacity_ = bigger;
}

void QuadBatch::draw() {
  constexpr GLsizei stride = sizeof(BatchVertex);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, stride, &vertices_[0].x);
  glTexCoordPointer(2, GL_FLOAT, stride, &vertices_[0].s);
  if (shape_ == Shape::quads) {
    glDrawArrays(GL_QUADS, 0, quads_ * 4);
  } else if (PFNGLMULTIDRAWARRAYSPROC multiDraw = multiDrawArrays()) {
    static const FanRanges fans;
    multiDraw(GL_TRIANGLE_FAN, fans.firsts.data(), fans.counts.data(), quads_);
  } else {
    for (int32_t i = 0; i < quads_; ++i) glDrawArrays(GL_TRIANGLE_FAN, 4 * i, 4);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  // The storage is kept for the next batch; only the count is reset.
  quads_ = 0;
}

void QuadBatch::drawAlone(Shape shape, const BatchVertex (&corners)[4]) {
  glBegin(primitiveOf(shape));
  for (const BatchVertex& v : corners) {
    glTexCoord2f(v.s, v.t);
    glVertex2f(v.x, v.y);
  }
  glEnd();
}

}  // namespace vxl
