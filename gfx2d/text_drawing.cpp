// Text output: each byte a textured quad cut from the font's cell grid. 2D
// text goes into the quad batch; text at a depth or in the scene is written
// into the text vertex buffer and drawn with one vertex-array call.

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <vxl/gfx2d.h>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "gfx2d/drawing_state.h"
#include "gfx2d/font.h"
#include "gfx2d/quad_batch.h"
#include "gfx2d/vertex_list.h"

namespace vxl {

namespace {

// Texture coordinates of the cells of one font. Texture row 0 is the
// picture's bottom row, so grid row j (from the top) has its bottom edge at
// (rows - 1 - j) cell heights.
class GlyphCells {
 public:
  explicit GlyphCells(const SpriteSlot& slot) : grid_(fontGrid(slot)) {
    if (slot.textureWidth > 0) cellS_ = static_cast<float>(slot.width) / slot.textureWidth / fontGridColumns;
    if (slot.textureHeight > 0) cellT_ = static_cast<float>(slot.height) / slot.textureHeight / grid_.rows;
  }
  const FontGrid& grid() const { return grid_; }

  struct Cell {
    float s0, s1, tb, tt;
  };
  Cell operator()(unsigned char code) const {
    const int32_t cell = grid_.cellOf(code);
    const float s0 = static_cast<float>(cell % fontGridColumns) * cellS_;
    const float tb = static_cast<float>(grid_.rows - 1 - cell / fontGridColumns) * cellT_;
    return {s0, s0 + cellS_, tb, tb + cellT_};
  }

 private:
  FontGrid grid_;
  float cellS_ = 0;
  float cellT_ = 0;
};

// Positions far outside any screen stay finite floats.
float vertexCoordinate(double value) { return static_cast<float>(std::clamp(value, -1e30, 1e30)); }

struct GlyphVertex {
  float x, y, z, s, t;
};

GlyphVertex glyphCorner(const double position[3], float s, float t) {
  return {vertexCoordinate(position[0]), vertexCoordinate(position[1]), vertexCoordinate(position[2]), s, t};
}

// Four vertices a glyph stay countable in the buffer's 32-bit count; glyphs
// beyond would lie billions of pixels along the line.
constexpr uint32_t maxGlyphsPerCall = (INT32_MAX - 1024) / 4;

// The glyphs of `text` from corner `base`, each quad spanning `advance`
// along the line and `rise` upwards; the base moves by `advance`. Each quad
// goes to `put` as four corners.
template <typename PutQuad>
void writeGlyphs(const GlyphCells& cells, const TextValue& text, double base[3], const double advance[3],
                 const double rise[3], PutQuad&& put) {
  const uint32_t glyphs = std::min<uint32_t>(text.length, maxGlyphsPerCall);
  for (uint32_t i = 0; i < glyphs; ++i) {
    const GlyphCells::Cell cell = cells(static_cast<unsigned char>(text.buffer[i]));
    double along[3], up[3], corner[3];
    for (int k = 0; k < 3; ++k) along[k] = base[k] + advance[k];
    for (int k = 0; k < 3; ++k) corner[k] = along[k] + rise[k];
    for (int k = 0; k < 3; ++k) up[k] = base[k] + rise[k];
    put({glyphCorner(base, cell.s0, cell.tb), glyphCorner(along, cell.s1, cell.tb),
         glyphCorner(corner, cell.s1, cell.tt), glyphCorner(up, cell.s0, cell.tt)});
    for (int k = 0; k < 3; ++k) base[k] += advance[k];
  }
}

// Into the text vertex buffer, which grows once to hold the whole text:
// growing vertex by vertex copies it over and over, which makes a long text
// take seconds.
void writeGlyphs(TextVertexBuffer& buffer, const GlyphCells& cells, const TextValue& text, double base[3],
                 const double advance[3], const double rise[3]) {
  buffer.count = 0;
  const uint32_t glyphs = std::min<uint32_t>(text.length, maxGlyphsPerCall);
  buffer.reserveFor(static_cast<int32_t>(glyphs * 4));
  writeGlyphs(cells, text, base, advance, rise, [&buffer](const GlyphVertex(&quad)[4]) {
    for (const GlyphVertex& v : quad) {
      float* out = buffer.append();
      out[0] = v.x;
      out[1] = v.y;
      out[2] = v.z;
      out[3] = v.s;
      out[4] = v.t;
    }
  });
}

const SpriteSlot& bindFont(OpenGLDodureda& renderer, int32_t font) {
  const int32_t slot = fontSlotNumber(font);
  renderer.sprites.bindSlotTextures(slot, -1, false, nullptr);
  return renderer.sprites.slot(slot);
}

// Culling and lighting are off while text stands in the scene.
class SceneTextState {
 public:
  SceneTextState() : culling_(glIsEnabled(GL_CULL_FACE)), lighting_(glIsEnabled(GL_LIGHTING)) {
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
  }
  ~SceneTextState() {
    if (culling_) glEnable(GL_CULL_FACE);
    if (lighting_) glEnable(GL_LIGHTING);
  }

 private:
  GLboolean culling_, lighting_;
};

void printSizedSceneText(OpenGLDodureda& renderer, int32_t font, const TextValue& text, double x, double y,
                         double z, double size) {
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const SpriteSlot& slot = bindFont(renderer, font);
  const GlyphCells cells(slot);
  const double scale = size * cells.grid().cellWidth;
  const double right[3] = {m[0] * scale, m[4] * scale, m[8] * scale};
  const double up[3] = {m[1] * scale, m[5] * scale, m[9] * scale};
  const double half = text.length / 2.0;
  double base[3] = {x - half * right[0], y - half * right[1], z - half * right[2]};
  TextVertexBuffer& buffer = textVertexBuffer();
  writeGlyphs(buffer, cells, text, base, right, up);
  drawTexturedVertices(buffer, GL_QUADS);
}

void printProjectedSceneText(OpenGLDodureda& renderer, int32_t font, const TextValue& text, double x, double y,
                             double z) {
  GLdouble modelView[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const double point[4] = {x, y, z, 1};
  double eye[4], clip[4];
  for (int row = 0; row < 4; ++row) {
    eye[row] = 0;
    for (int k = 0; k < 4; ++k) eye[row] += modelView[k * 4 + row] * point[k];
  }
  for (int row = 0; row < 4; ++row) {
    clip[row] = 0;
    for (int k = 0; k < 4; ++k) clip[row] += projection[k * 4 + row] * eye[k];
  }
  if (clip[3] == 0) return;
  const double ndcX = clip[0] / clip[3], ndcY = clip[1] / clip[3], ndcZ = clip[2] / clip[3];
  const double vx = viewport[0], vy = viewport[1], vw = viewport[2], vh = viewport[3];
  const double windowX = vx + (ndcX + 1) * vw / 2;
  const double fromTop = vh - (vy + (ndcY + 1) * vh / 2);
  const FontGrid grid = fontGrid(renderer.sprites.slot(fontSlotNumber(font)));

  GLint matrixMode;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, vw, vh, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  printText(font, text, windowX - text.length * grid.cellWidth / 2.0 - vx, vy + fromTop - grid.cellHeight, -ndcZ);
  quadBatch.flush();  // drawn under these matrices
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(static_cast<GLenum>(matrixMode));
}

}  // namespace

void printText(int32_t font, const TextValue& text, double x, double y, double z) {
  if (text.length == 0) return;
  OpenGLDodureda* renderer = drawingRenderer();
  if (renderer == nullptr) return;
  // The font keeps its own nearest filtering: smoothing is not applied.
  const GlyphCells cells(bindFont(*renderer, font));
  const FontGrid& grid = cells.grid();
  double pen[3] = {std::ceil(x), std::ceil(y) + grid.cellHeight, z};
  const double advance[3] = {static_cast<double>(grid.cellWidth), 0, 0};
  const double rise[3] = {0, -static_cast<double>(grid.cellHeight), 0};
  if (z != 0) {  // text at a depth (placed in the scene): drawn at once
    TextVertexBuffer& buffer = textVertexBuffer();
    writeGlyphs(buffer, cells, text, pen, advance, rise);
    drawTexturedVertices(buffer, GL_QUADS);
    return;
  }
  writeGlyphs(cells, text, pen, advance, rise, [](const GlyphVertex(&q)[4]) {
    quadBatch.add(QuadBatch::Shape::quads, {BatchVertex{q[0].x, q[0].y, q[0].s, q[0].t},
                                            BatchVertex{q[1].x, q[1].y, q[1].s, q[1].t},
                                            BatchVertex{q[2].x, q[2].y, q[2].s, q[2].t},
                                            BatchVertex{q[3].x, q[3].y, q[3].s, q[3].t}});
  });
}

void printText3D(int32_t font, const TextValue& text, double x, double y, double z, double size) {
  if (text.length == 0) return;
  OpenGLDodureda* renderer = drawingRenderer();
  if (renderer == nullptr) return;
  quadBatch.flush();  // drawn before culling and the matrices change
  const SceneTextState state;
  if (size != 0) {
    printSizedSceneText(*renderer, font, text, x, y, z, size);
  } else {
    printProjectedSceneText(*renderer, font, text, x, y, z);
  }
}

void printText(const TextValue& text, double x, double y) { printText(runtime.currentFont, text, x, y, 0); }

void printNumber(double number, double x, double y) { printText(runtime.currentFont, numberText(number), x, y, 0); }

}  // namespace vxl
