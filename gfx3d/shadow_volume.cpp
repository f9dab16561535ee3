// Stencil shadow volumes: the silhouette of the triangles facing the light,
// extruded to infinity away from it, closed by caps.

#include <GL/gl.h>

#include <cmath>
#include <map>
#include <unordered_map>

#include "gfx3d/effects.h"
#include "gfx3d/engine.h"

namespace vxl {

namespace {

// Two corners merge when every coordinate differs by at most this amount.
constexpr float cornerTolerance = 0.00001f;

// Corners in the same place (within the tolerance) get one identity.
class CornerIds {
 public:
  // Positions are bucketed into cells 0.0001 wide, and the 27 cells around the point are searched.
  // For example, 0.000099 and 0.000101 fall in cells 0 and 1 yet differ by 0.000002, so they get
  // the same id. The first match found wins; otherwise a new id is added.
  int32_t idOf(const float p[3]) {
    const int64_t cell[3] = {cellOf(p[0]), cellOf(p[1]), cellOf(p[2])};
    // A corner near a cell border may sit in the neighbouring cell.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          auto found = cells_.find(key(cell[0] + dx, cell[1] + dy, cell[2] + dz));
          if (found == cells_.end()) continue;
          for (int32_t id : found->second) {
            const float* q = corners_[id];
            if (std::fabs(q[0] - p[0]) <= cornerTolerance && std::fabs(q[1] - p[1]) <= cornerTolerance &&
                std::fabs(q[2] - p[2]) <= cornerTolerance)
              return id;
          }
        }
    const int32_t id = static_cast<int32_t>(corners_.size());
    // Only the pointer is kept, so the positions must stay in place while this object is in use.
    corners_.push_back(p);
    cells_[key(cell[0], cell[1], cell[2])].push_back(id);
    return id;
  }

 private:
  static int64_t cellOf(float v) { return static_cast<int64_t>(std::floor(static_cast<double>(v) / 0.0001)); }
  // Different cells can share a key; that only adds candidates, and each one is still compared
  // coordinate by coordinate in idOf.
  static uint64_t key(int64_t x, int64_t y, int64_t z) {
    return static_cast<uint64_t>(x) * 73856093u ^ static_cast<uint64_t>(y) * 19349663u ^
           static_cast<uint64_t>(z) * 83492791u;
  }
  std::vector<const float*> corners_;
  std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
};

// A w of zero makes the point lie at infinity in the direction from the light through v.
void vertexToInfinity(const float v[3], const float light[3]) {
  glVertex4f(v[0] - light[0], v[1] - light[1], v[2] - light[2], 0);
}

}  // namespace

// Built once per mesh from its first frame; later calls return at once. Corners are merged by
// position, so triangles that share an edge but have their own vertices are still found as
// neighbours.
void buildAdjacency(MeshObjectX& mesh) {
  if (!mesh.adjacency.empty() || mesh.frames.empty()) return;
  const GrowableList<MeshVertex>& triangles = mesh.frames[0].triangles;
  const int32_t count = triangles.count() / 3;
  CornerIds ids;
  std::vector<int32_t> corner(static_cast<size_t>(count) * 3);
  for (int32_t i = 0; i < count * 3; ++i) corner[i] = ids.idOf(triangles[i].position);
  // Each edge by its two corners in either order: the triangles along it.
  std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> edges;
  // Edge e of triangle t runs from corner e to corner e + 1, wrapping to 0. The pair is ordered so
  // that both triangles on an edge give the same key.
  auto edgeKey = [&](int32_t t, int e) {
    const int32_t a = corner[t * 3 + e], b = corner[t * 3 + (e + 1) % 3];
    return std::make_pair(std::min(a, b), std::max(a, b));
  };
  for (int32_t t = 0; t < count; ++t)
    for (int e = 0; e < 3; ++e) edges[edgeKey(t, e)].push_back(t);
  mesh.adjacency.resize(count * 3);
  // Each edge records the first other triangle listed along it. Edges with no other triangle are
  // not written here.
  for (int32_t t = 0; t < count; ++t)
    for (int e = 0; e < 3; ++e)
      for (int32_t other : edges[edgeKey(t, e)])
        if (other != t) {
          mesh.adjacency[t * 3 + e].triangle = other;
          break;
        }
}

void drawShadowVolume(Dodureda3D& engine, MeshObjectX& mesh, const GrowableList<MeshVertex>& triangles,
                      const float light[3]) {
  // Only triangles that are covered by both the vertex list and the adjacency list are used.
  const int32_t count = std::min(triangles.count() / 3, mesh.adjacency.count() / 3);
  if (mesh.facing.count() != count) mesh.facing.resize(count);
  for (int32_t t = 0; t < count; ++t) {
    const float* a = triangles[t * 3].position;
    const float* b = triangles[t * 3 + 1].position;
    const float* c = triangles[t * 3 + 2].position;
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    float toLight[3];
    for (int k = 0; k < 3; ++k) toLight[k] = light[k] - (a[k] + b[k] + c[k]) / 3;
    // A triangle faces the light when its normal points toward the light as seen from its centre.
    // Edge-on (zero) counts as facing.
    mesh.facing[t] = n[0] * toLight[0] + n[1] * toLight[1] + n[2] * toLight[2] >= 0;
  }
  for (int32_t t = 0; t < count; ++t)
    for (int e = 0; e < 3; ++e) {
      EdgeNeighbour& edge = mesh.adjacency[t * 3 + e];
      // An edge is on the silhouette when its triangle faces the light and the neighbour is
      // missing, out of range or turned away.
      edge.silhouette = mesh.facing[t] && (edge.triangle < 0 || edge.triangle >= count || !mesh.facing[edge.triangle]);
    }

  if (engine.cullingMode == 0) glFrontFace(GL_CCW);
  glEnable(GL_CULL_FACE);
  const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D), lighting = glIsEnabled(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDepthFunc(GL_LEQUAL);
  // The stencil test always passes. In the first pass, front faces that pass the depth test
  // increment the stencil; in the second, back faces decrement it.
  glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFFu);
  for (int pass = 0; pass < 2; ++pass) {
    glCullFace(pass == 0 ? GL_BACK : GL_FRONT);
    glStencilOp(GL_KEEP, GL_KEEP, pass == 0 ? GL_INCR : GL_DECR);
    glBegin(GL_QUADS);
    for (int32_t t = 0; t < count; ++t)
      for (int e = 0; e < 3; ++e) {
        if (!mesh.adjacency[t * 3 + e].silhouette) continue;
        const float* a = triangles[t * 3 + e].position;
        const float* b = triangles[t * 3 + (e + 1) % 3].position;
        // The quad goes b, a, then both corners at infinity, so its winding follows the facing
        // triangle's edge.
        glVertex3fv(b);
        glVertex3fv(a);
        vertexToInfinity(a, light);
        vertexToInfinity(b, light);
      }
    glEnd();
    glBegin(GL_TRIANGLES);
    for (int32_t t = 0; t < count; ++t)
      for (int k = 0; k < 3; ++k) {
        const float* v = triangles[t * 3 + k].position;
        // Caps close the volume: facing triangles stay where they are, and the others are pushed
        // to infinity.
        if (mesh.facing[t])
          glVertex3fv(v);
        else
          vertexToInfinity(v, light);
      }
    glEnd();
  }
  // Depth testing, texturing, lighting and culling go back to their usual states. Culling is
  // restored through the engine's stored mode.
  glDepthFunc(GL_LESS);
  if (texturing) glEnable(GL_TEXTURE_2D);
  if (lighting) glEnable(GL_LIGHTING);
  engine.setCulling(engine.cullingMode);
}

}  // namespace vxl
