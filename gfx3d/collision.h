#pragma once
// Collision queries: a sphere, a box or a ray against the triangles of one
// frame of an object, placed by a transform; a sphere against a placed box.
//
// The query shape is carried into the object's space by the full inverse of
// the object's matrix (points by the inverse, directions and box half-axes
// by its 3 x 3 part), so that scaled objects are hit where they are drawn.
// A sphere stays a sphere only under rotation, translation and uniform
// scaling; under other transforms the sphere is tested against the
// triangles carried into the world instead.

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx3d/vector3.h"

#include "gfx3d/mesh.h"

namespace vxl {

struct ObjectSlot;

// An object's matrix and its inverse.
struct ObjectPlacement {
  float matrix[16];        // object to world, column-major
  float inverse[16];       // world to object
  float linearInverse[9];  // the 3 x 3 part of the inverse, column-major
  bool invertible = false;
  // Rotation and translation with a uniform scale (1 for a rigid transform).
  bool similarity = false;
  float uniformScale = 1;
  float largestScale = 1;  // the largest column length of the 3 x 3 part
};
ObjectPlacement placementOf(const float matrix[16]);

Vector3 transformPoint(const float m[16], Vector3 p);
Vector3 transformDirection(const float m[16], Vector3 d);

// The triangle tests of the queries, on float positions.
bool sphereTouchesTriangle(const float* t0, const float* t1, const float* t2, Vector3 centre, float radius);
bool boxTouchesTriangle(const float* t0, const float* t1, const float* t2, Vector3 centre, const Vector3 axes[3]);
// The parameter of the ray's crossing with the triangle; false when it
// misses (parallel, degenerate or outside).
bool rayCrossesTriangle(const float* t0, const float* t1, const float* t2, Vector3 start, Vector3 direction,
                        float& t);

// Bounds of runs of consecutive triangles of a frame, kept with the frame:
// queries skip every run whose box the query shape cannot reach, and test
// the triangles of the others in their order, so the triangle found is the
// one a plain loop over every triangle finds.
struct CollisionBox {
  float lo[3], hi[3];
};
struct CollisionBounds {
  const MeshVertex* vertices = nullptr;  // the triangle list the bounds were built for
  int32_t vertexCount = 0;
  std::vector<CollisionBox> leaves;  // trianglesPerLeaf triangles each
  std::vector<CollisionBox> groups;  // leavesPerGroup leaves each
  float longestEdge = 0;
};
constexpr int32_t trianglesPerLeaf = 16;
constexpr int32_t leavesPerGroup = 16;
// The frame's bounds, built on first use; null for small frames, which are
// simply looped over.
const CollisionBounds* collisionBoundsOf(const MeshFrame& frame);

// Queries on one frame, in its object space: the sphere and the box stop at
// the first triangle they touch, in list order; `face` receives 3 x the
// triangle number on a hit, and stays -1 when a sphere holds the frame's
// first vertex.
bool sphereAgainstFrame(const MeshFrame& frame, Vector3 centre, float radius, int32_t& face);
bool boxAgainstFrame(const MeshFrame& frame, Vector3 centre, const Vector3 halfAxes[3], int32_t& face);

// The ray's best crossings so far: the smallest positive parameter and the
// negative one closest to 0, each with its face.
struct RayCandidates {
  bool positive = false, negative = false;
  float positiveT = 0, negativeT = 0;
  int32_t positiveFace = -1, negativeFace = -1;
  // The distance the query returns (0 for none) and its face.
  float distance() const { return positive ? positiveT : negative ? negativeT : 0.0f; }
  int32_t face() const { return positive ? positiveFace : negative ? negativeFace : -1; }
};
// Returns whether a candidate of this frame was kept.
bool rayAgainstFrame(const MeshFrame& frame, Vector3 start, Vector3 direction, RayCandidates& best);

// The frame of a mesh a query looks at; null when the number is beyond the
// mesh's frames or the frame has fewer than 3 vertices.
const MeshFrame* collisionFrame(const MeshObject& mesh, int32_t frame);

// Queries on every mesh of a slot placed by `matrix` (world coordinates in,
// world distances out); `face` is -1 unless a triangle was hit.
bool sphereAgainstObject(const ObjectSlot& slot, int32_t frame, const float matrix[16], Vector3 centre, float radius,
                         int32_t& face);
bool boxAgainstObject(const ObjectSlot& slot, int32_t frame, const float matrix[16], Vector3 centre,
                      const Vector3 halfAxes[3], int32_t& face);
// The signed distance along the normalised direction, 0 for none.
float rayAgainstObject(const ObjectSlot& slot, int32_t frame, const float matrix[16], Vector3 start,
                       Vector3 direction, int32_t& face);
// A sphere against the box [-h, h] on each axis of the space `matrix`
// places.
bool sphereAgainstBox(const float matrix[16], Vector3 centre, float radius, Vector3 halfSizes);


}  // namespace vxl
