// The collision commands' debug shapes, drawn as plain lines in world
// coordinates over the camera's view.

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/gl_extensions.h"
#include "gfx3d/collision.h"

namespace vxl {

namespace {

// Lighting and texturing off, the colour and width set; restored after.
class DebugLines {
 public:
  // Pushing the enable, current and line attribute groups lets the destructor's glPopAttrib undo
  // every change made here.
  DebugLines(int32_t colour, float width) {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    // Mesh textures may be bound on both units.
    if (glExtensions.glActiveTextureARB) {
      // This runs only when the multitexture entry point is present; unit 0 is made active again
      // so the next glDisable and later drawing act on it.
      glExtensions.glActiveTextureARB(GL_TEXTURE1_ARB);
      glDisable(GL_TEXTURE_2D);
      glExtensions.glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(width);
    // The packed colour holds red in the low byte, so 0x0000FF gives (1, 0, 0) and 0x00FF00 gives
    // (0, 1, 0).
    glColor3f(static_cast<float>(colour & 0xFF) / 255, static_cast<float>((colour >> 8) & 0xFF) / 255,
              static_cast<float>((colour >> 16) & 0xFF) / 255);
  }
  ~DebugLines() {
    glLineWidth(1);
    glPopAttrib();
  }
  // A copy would pop the attribute stack a second time.
  DebugLines(const DebugLines&) = delete;
  DebugLines& operator=(const DebugLines&) = delete;
};

void vertex(Vector3 v) { glVertex3f(v.x, v.y, v.z); }

// There is no zero check: every caller here passes a corner or a sum of two neighbouring unit
// corners, never the zero vector.
Vector3 unit(Vector3 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / length, v.y / length, v.z / length};
}

// The sum is pushed back onto the unit sphere, so the split faces bulge out to it rather than
// staying flat.
Vector3 midpoint(Vector3 a, Vector3 b) { return unit({a.x + b.x, a.y + b.y, a.z + b.z}); }

// The unit icosahedron with each face split once into four.
const std::vector<std::array<Vector3, 3>>& sphereFaces() {
  // Built once, on the first call, by splitting 20 faces into 80.
  static const std::vector<std::array<Vector3, 3>> faces = [] {
    // With g the golden ratio, the cyclic permutations of (±1, ±g, 0) are the icosahedron's twelve
    // corners, normalised here to radius 1.
    const float g = (1 + std::sqrt(5.0f)) / 2;
    const Vector3 c[12] = {unit({-1, g, 0}), unit({1, g, 0}),  unit({-1, -g, 0}), unit({1, -g, 0}),
                           unit({0, -1, g}), unit({0, 1, g}),  unit({0, -1, -g}), unit({0, 1, -g}),
                           unit({g, 0, -1}), unit({g, 0, 1}),  unit({-g, 0, -1}), unit({-g, 0, 1})};
    const int corners[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    std::vector<std::array<Vector3, 3>> split;
    for (const auto& f : corners) {
      const Vector3 a = c[f[0]], b = c[f[1]], d = c[f[2]];
      const Vector3 ab = midpoint(a, b), bd = midpoint(b, d), da = midpoint(d, a);
      // Three corner triangles are pushed first, then the middle one joining the three edge
      // midpoints.
      split.push_back({a, ab, da});
      split.push_back({ab, b, bd});
      split.push_back({da, bd, d});
      split.push_back({ab, bd, da});
    }
    return split;
  }();
  return faces;
}

}  // namespace

void drawCollisionLine(Vector3 from, Vector3 to, int32_t colour, float width) {
  DebugLines lines(colour, width);
  glBegin(GL_LINES);
  vertex(from);
  vertex(to);
  glEnd();
}

void drawCollisionSphere(Vector3 centre, float radius, int32_t colour, float width) {
  DebugLines lines(colour, width);
  for (const auto& face : sphereFaces()) {
    // Each small triangle is its own loop, so an edge shared by two faces is drawn twice.
    glBegin(GL_LINE_LOOP);
    for (const Vector3& v : face)
      vertex({centre.x + radius * v.x, centre.y + radius * v.y, centre.z + radius * v.z});
    glEnd();
  }
}

void drawCollisionBox(Vector3 centre, const Vector3 halfAxes[3], int32_t colour, float width) {
  // Bit k of bits picks +halfAxes[k] when set and -halfAxes[k] when clear: 0 is the centre minus
  // all three, 7 the centre plus all three.
  auto corner = [&](int bits) {
    Vector3 p = centre;
    for (int k = 0; k < 3; ++k) {
      const float s = (bits >> k) & 1 ? 1.0f : -1.0f;
      p.x += s * halfAxes[k].x, p.y += s * halfAxes[k].y, p.z += s * halfAxes[k].z;
    }
    return p;
  };
  DebugLines lines(colour, width);
  glBegin(GL_LINES);
  // The twelve edges join corners that differ in one axis.
  for (int bits = 0; bits < 8; ++bits)
    for (int k = 0; k < 3; ++k)
      if (!((bits >> k) & 1)) {
        // Each edge is drawn once, from its corner with bit k clear to the one with it set: 8
        // corners times 3 axes, halved.
        vertex(corner(bits));
        vertex(corner(bits | (1 << k)));
      }
  glEnd();
}

}  // namespace vxl
