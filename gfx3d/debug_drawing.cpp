// Debug shapes in world space, drawn over the camera's view.

#include "gfx3d/debug_drawing.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/gl_extensions.h"
#include "core/renderer.h"
#include "gfx3d/command_layer.h"
#include "gfx3d/engine.h"

namespace vxl {

namespace {

// Sets up the world-space, untextured, unlit drawing of one shape and puts
// everything back when it ends.
class DebugShape {
 public:
  // Without a drawing engine nothing is changed and operator bool reports false, so callers return
  // before issuing any GL call.
  explicit DebugShape(int32_t colour) : engine_(drawingEngine3D()) {
    if (!engine_) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Loading the camera's view alone makes the vertices that follow world coordinates; the
    // destructor pops this matrix again.
    glLoadMatrixf(engine_->cameraView);
    // A mesh's second texture may still be on unit 1: it would tint the shape.
    if (glExtensions.glActiveTextureARB) {
      glExtensions.glActiveTextureARB(GL_TEXTURE1_ARB);
      secondTexturing_ = glIsEnabled(GL_TEXTURE_2D);
      if (secondTexturing_) glDisable(GL_TEXTURE_2D);
      glExtensions.glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    texturing_ = glIsEnabled(GL_TEXTURE_2D);
    // Lighting is judged from the engine's light mask, not queried from GL.
    lit_ = engine_->lightMask != 0;
    if (texturing_) glDisable(GL_TEXTURE_2D);
    if (lit_) glDisable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    // The packed colour is unpacked low byte first: 0x80C8FF gives red 255, green 200 and blue
    // 128.
    glColor4ub(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 255);
  }
  ~DebugShape() {
    if (!engine_) return;
    if (texturing_) glEnable(GL_TEXTURE_2D);
    if (secondTexturing_) {
      glExtensions.glActiveTextureARB(GL_TEXTURE1_ARB);
      glEnable(GL_TEXTURE_2D);
      glExtensions.glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    if (lit_) glEnable(GL_LIGHTING);
    // The colour returns to white at the renderer's current alpha, not to whatever colour was set
    // before.
    glColor4f(1, 1, 1, engine_->renderer()->alpha);
    glPopMatrix();
  }
  DebugShape(const DebugShape&) = delete;
  DebugShape& operator=(const DebugShape&) = delete;
  explicit operator bool() const { return engine_ != nullptr; }

 private:
  Dodureda3D* engine_;
  GLboolean texturing_ = GL_FALSE;
  GLboolean secondTexturing_ = GL_FALSE;
  bool lit_ = false;
};

// Leaves a glBegin open, so endLines must follow. endLines resets the width and smoothing rather
// than restoring them.
void beginLines(float width) {
  glEnable(GL_LINE_SMOOTH);
  glLineWidth(width);
  glBegin(GL_LINES);
}

void endLines() {
  glEnd();
  glLineWidth(1);
  glDisable(GL_LINE_SMOOTH);
}

using Point = std::array<float, 3>;

Point unit(const Point& p) {
  const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  return {p[0] / length, p[1] / length, p[2] / length};
}

// The edges of an icosahedron of radius 1 whose faces are split once,
// each edge once: 120 edges of 42 points, made on first use.
const std::vector<std::array<Point, 2>>& sphereEdges() {
  // Built by the lambda on the first call and kept for the rest of the program.
  static const std::vector<std::array<Point, 2>> edges = [] {
    // t is the golden ratio. The twelve points (±1, ±t, 0) and their cyclic permutations are the
    // corners of a regular icosahedron, and unit() projects them onto the unit sphere.
    const float t = (1 + std::sqrt(5.0f)) / 2;
    const Point corners[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                               {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    static const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                     {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                     {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                     {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    std::vector<std::array<Point, 2>> out;
    auto mid = [&](const Point& a, const Point& b) {
      return unit({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2});
    };
    for (const auto& f : faces) {
      const Point a = unit(corners[f[0]]), b = unit(corners[f[1]]), c = unit(corners[f[2]]);
      // The midpoints are pushed back onto the unit sphere, so each face becomes four curved
      // triangles.
      const Point ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
      // Outer edges are shared by two faces: each face keeps those whose
      // corner indices run upwards, so that every edge is drawn once.
      if (f[0] < f[1]) out.push_back({a, ab}), out.push_back({ab, b});
      if (f[1] < f[2]) out.push_back({b, bc}), out.push_back({bc, c});
      if (f[2] < f[0]) out.push_back({c, ca}), out.push_back({ca, a});
      // The three inner edges belong to this face alone and are always kept. The 20 faces give 60
      // of them, and the 30 outer edges in two halves give the other 60.
      out.push_back({ab, bc});
      out.push_back({bc, ca});
      out.push_back({ca, ab});
    }
    return out;
  }();
  return edges;
}

}  // namespace

void drawDebugPoint(const Vector3& at, int32_t colour, float size) {
  DebugShape shape(colour);
  if (!shape) return;
  glEnable(GL_POINT_SMOOTH);
  glPointSize(size);
  glBegin(GL_POINTS);
  glVertex3f(at.x, at.y, at.z);
  glEnd();
  glPointSize(1);
  glDisable(GL_POINT_SMOOTH);
}

void drawDebugLine(const Vector3& a, const Vector3& b, int32_t colour, float width) {
  DebugShape shape(colour);
  if (!shape) return;
  beginLines(width);
  glVertex3f(a.x, a.y, a.z);
  glVertex3f(b.x, b.y, b.z);
  endLines();
}

void drawDebugSphere(const Vector3& centre, float radius, int32_t colour, float width) {
  DebugShape shape(colour);
  if (!shape) return;
  // Blending is turned off for the sphere's lines and turned back on only if it was on before.
  const GLboolean blending = glIsEnabled(GL_BLEND);
  glDisable(GL_BLEND);
  beginLines(width);
  for (const auto& edge : sphereEdges())
    for (const Point& p : edge) glVertex3f(centre.x + radius * p[0], centre.y + radius * p[1], centre.z + radius * p[2]);
  endLines();
  if (blending) glEnable(GL_BLEND);
}

void drawDebugBox(const Vector3& centre, const Vector3& halfX, const Vector3& halfY, const Vector3& halfZ,
                  int32_t colour, float width) {
  DebugShape shape(colour);
  if (!shape) return;
  // Bit 0 of i picks the sign of halfX, bit 1 that of halfY and bit 2 that of halfZ: corner 5 is
  // centre + halfX − halfY + halfZ.
  auto corner = [&](int i) {
    const float sx = i & 1 ? 1.0f : -1.0f, sy = i & 2 ? 1.0f : -1.0f, sz = i & 4 ? 1.0f : -1.0f;
    glVertex3f(centre.x + sx * halfX.x + sy * halfY.x + sz * halfZ.x,
               centre.y + sx * halfX.y + sy * halfY.y + sz * halfZ.y,
               centre.z + sx * halfX.z + sy * halfY.z + sz * halfZ.z);
  };
  beginLines(width);
  // Corners differing in one bit are joined: four edges along each axis.
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit)) {
        // Each pair is visited once, from the corner with the bit clear, so 8 corners × 3 bits / 2
        // gives 12 edges; for example, corner 0 joins corner 1 along halfX.
        corner(i);
        corner(i | bit);
      }
  endLines();
}

}  // namespace vxl
