// The collision queries on frames and on placed objects, and the run bounds
// that let them skip triangles out of reach.

#include <algorithm>
#include <cmath>

#include "gfx3d/collision.h"
#include "gfx3d/engine.h"

namespace vxl {

namespace {

// Frames of fewer triangles are looped over without bounds.
constexpr int32_t boundedTriangleCount = 4 * trianglesPerLeaf;

// A sphere test passes points whose projection on the triangle's plane falls
// just outside it (the 1 % of the angle test); such points lie within this
// part of the triangle's longest edge of it.
constexpr float angleSlack = 0.01f;

float squared(Vector3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
Vector3 minus(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 vectorOf(const float* p) { return {p[0], p[1], p[2]}; }
// Any k other than 0 or 1 yields z.
float component(Vector3 v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

// The bounds are inverted infinities, so the first min and max taken replace them.
CollisionBox emptyBox() {
  return {{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
}
void include(CollisionBox& box, const CollisionBox& other) {
  for (int k = 0; k < 3; ++k) {
    box.lo[k] = std::min(box.lo[k], other.lo[k]);
    box.hi[k] = std::max(box.hi[k], other.hi[k]);
  }
}

// Leaves cover 16 consecutive triangles and groups 16 consecutive leaves; 100 triangles give 7
// leaves, the last holding 4, and 1 group. The list's data pointer and count are recorded so
// collisionBoundsOf can tell when the list has changed.
std::shared_ptr<const CollisionBounds> buildBounds(const MeshFrame& frame) {
  auto bounds = std::make_shared<CollisionBounds>();
  const GrowableList<MeshVertex>& list = frame.triangles;
  bounds->vertices = list.data();
  bounds->vertexCount = list.count();
  const int32_t triangles = list.count() / 3;
  float largestCoordinate = 0;
  for (int32_t first = 0; first < triangles; first += trianglesPerLeaf) {
    CollisionBox leaf = emptyBox();
    const int32_t last = std::min(triangles, first + trianglesPerLeaf);
    for (int32_t i = first * 3; i < last * 3; ++i) {
      const float* p = list[i].position;
      for (int k = 0; k < 3; ++k) {
        leaf.lo[k] = std::min(leaf.lo[k], p[k]);
        leaf.hi[k] = std::max(leaf.hi[k], p[k]);
        largestCoordinate = std::max(largestCoordinate, std::fabs(p[k]));
      }
      // This is the next corner of the same triangle, wrapping from the third back to the first,
      // so the edges 0-1, 1-2 and 2-0 are all measured.
      const float* next = list[i % 3 == 2 ? i - 2 : i + 1].position;
      const Vector3 edge = minus(vectorOf(next), vectorOf(p));
      bounds->longestEdge = std::max(bounds->longestEdge, std::sqrt(squared(edge)));
    }
    bounds->leaves.push_back(leaf);
  }
  // Rounding in the queries' arithmetic must not push a point on a triangle
  // out of its box.
  const float pad = 1e-4f * (1 + largestCoordinate);
  // Leaves are padded before the groups are formed, so each group covers its padded leaves.
  for (CollisionBox& leaf : bounds->leaves)
    for (int k = 0; k < 3; ++k) {
      leaf.lo[k] -= pad;
      leaf.hi[k] += pad;
    }
  for (size_t first = 0; first < bounds->leaves.size(); first += leavesPerGroup) {
    CollisionBox group = emptyBox();
    for (size_t i = first; i < std::min(bounds->leaves.size(), first + leavesPerGroup); ++i)
      include(group, bounds->leaves[i]);
    bounds->groups.push_back(group);
  }
  return bounds;
}

// Visits the triangles of the frame in order, skipping runs whose box
// `reachable` turns down; `visit(triangle)` returns false to stop.
template <typename Reachable, typename Visit>
void visitTriangles(const MeshFrame& frame, Reachable&& reachable, Visit&& visit) {
  // Vertices past the last whole triangle are never visited.
  const int32_t triangles = frame.triangles.count() / 3;
  const CollisionBounds* bounds = collisionBoundsOf(frame);
  if (!bounds) {
    for (int32_t i = 0; i < triangles; ++i)
      if (!visit(i)) return;
    return;
  }
  const int32_t leaves = static_cast<int32_t>(bounds->leaves.size());
  // Groups and leaves are walked in ascending order and a turned-down group skips all its leaves,
  // so the visited triangles keep their list order.
  for (int32_t g = 0; g < static_cast<int32_t>(bounds->groups.size()); ++g) {
    if (!reachable(bounds->groups[g])) continue;
    for (int32_t leaf = g * leavesPerGroup; leaf < std::min(leaves, (g + 1) * leavesPerGroup); ++leaf) {
      if (!reachable(bounds->leaves[leaf])) continue;
      for (int32_t i = leaf * trianglesPerLeaf; i < std::min(triangles, (leaf + 1) * trianglesPerLeaf); ++i)
        if (!visit(i)) return;
    }
  }
}

// Sums the squared gaps between the point and the box on each axis, zero on axes where the point
// lies within the box, and compares the sum with the squared radius.
bool sphereReaches(const CollisionBox& box, Vector3 c, float radius) {
  float distance = 0;
  for (int k = 0; k < 3; ++k) {
    const float p = component(c, k);
    const float outside = p < box.lo[k] ? box.lo[k] - p : p > box.hi[k] ? p - box.hi[k] : 0.0f;
    distance += outside * outside;
  }
  return distance <= radius * radius;
}

// The box around the centre, reaching reach[k] each way, must overlap the run's box on all three
// axes.
bool boxesOverlap(const CollisionBox& box, Vector3 centre, const float reach[3]) {
  for (int k = 0; k < 3; ++k) {
    const float c = component(centre, k);
    if (c + reach[k] < box.lo[k] || c - reach[k] > box.hi[k]) return false;
  }
  return true;
}

float longestEdgeOf(const MeshFrame& frame) {
  // Without bounds, the edges are measured again on every call.
  if (const CollisionBounds* bounds = collisionBoundsOf(frame)) return bounds->longestEdge;
  float longest = 0;
  for (int32_t i = 0; i < frame.triangles.count(); ++i) {
    const float* next = frame.triangles[i % 3 == 2 ? i - 2 : i + 1].position;
    longest = std::max(longest, std::sqrt(squared(minus(vectorOf(next), vectorOf(frame.triangles[i].position)))));
  }
  return longest;
}

// The sphere against a frame whose triangles are carried into the world by
// a transform that does not keep spheres round.
bool sphereAgainstPlacedFrame(const MeshFrame& frame, const ObjectPlacement& placement, Vector3 centre,
                              float radius, int32_t& face) {
  const Vector3 middle = transformPoint(placement.matrix, vectorOf(frame.centre));
  // The frame's bounding sphere, scaled by the largest column length, encloses the placed frame,
  // so a sphere farther away than the two radii summed can touch no triangle.
  const float outer = radius + frame.radius * placement.largestScale;
  if (outer * outer < squared(minus(centre, middle))) return false;
  const Vector3 first = transformPoint(placement.matrix, vectorOf(frame.triangles[0].position));
  // The first vertex inside the sphere counts as a hit without a face, which stays as the caller
  // set it.
  if (squared(minus(first, centre)) <= radius * radius) return true;
  // In object space the sphere is an ellipsoid; runs are checked against the
  // box around it.
  const float slack = angleSlack * longestEdgeOf(frame) * placement.largestScale;
  const Vector3 inside = transformPoint(placement.inverse, centre);
  const float* l = placement.linearInverse;
  float reach[3];
  for (int k = 0; k < 3; ++k)
    reach[k] = (radius + slack) * std::sqrt(l[k] * l[k] + l[k + 3] * l[k + 3] + l[k + 6] * l[k + 6]) * 1.0001f;
  const MeshVertex* v = frame.triangles.data();
  bool hit = false;
  visitTriangles(
      frame, [&](const CollisionBox& box) { return boxesOverlap(box, inside, reach); },
      [&](int32_t i) {
        float corners[3][3];
        for (int c = 0; c < 3; ++c) {
          // Each corner is carried into the world on every visit, and the triangle is tested there
          // against the unchanged world sphere.
          const Vector3 p = transformPoint(placement.matrix, vectorOf(v[3 * i + c].position));
          corners[c][0] = p.x, corners[c][1] = p.y, corners[c][2] = p.z;
        }
        // Returning true keeps visiting; returning false stops at the first touched triangle.
        if (!sphereTouchesTriangle(corners[0], corners[1], corners[2], centre, radius)) return true;
        face = 3 * i;
        hit = true;
        return false;
      });
  return hit;
}

}  // namespace

const CollisionBounds* collisionBoundsOf(const MeshFrame& frame) {
  // Below 64 triangles, no bounds are built or kept.
  if (frame.triangles.count() / 3 < boundedTriangleCount) return nullptr;
  const CollisionBounds* kept = frame.collisionBounds.get();
  // The bounds kept on the frame are rebuilt when the triangle list's storage or vertex count has
  // changed since they were built.
  if (!kept || kept->vertices != frame.triangles.data() || kept->vertexCount != frame.triangles.count())
    frame.collisionBounds = buildBounds(frame);
  return frame.collisionBounds.get();
}

ObjectPlacement placementOf(const float matrix[16]) {
  ObjectPlacement p;
  std::copy(matrix, matrix + 16, p.matrix);
  // The inverse starts as the identity, so a singular matrix returns it with invertible false.
  identityMatrix(p.inverse);
  double l[3][3];  // l[column][row]
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) l[c][r] = matrix[4 * c + r];
  const double cof00 = l[1][1] * l[2][2] - l[2][1] * l[1][2];
  const double cof01 = l[2][1] * l[0][2] - l[0][1] * l[2][2];
  const double cof02 = l[0][1] * l[1][2] - l[1][1] * l[0][2];
  // The determinant is expanded along the first row, with cof0k the cofactor of row 0, column k.
  const double det = l[0][0] * cof00 + l[1][0] * cof01 + l[2][0] * cof02;
  double lengths[3], largest = 0;
  for (int c = 0; c < 3; ++c) {
    lengths[c] = std::sqrt(l[c][0] * l[c][0] + l[c][1] * l[c][1] + l[c][2] * l[c][2]);
    largest = std::max(largest, lengths[c]);
  }
  p.largestScale = static_cast<float>(largest);
  // Singularity is judged relative to the scale: with columns of length 2 the limit is 1e-12 * 8 =
  // 8e-12.
  if (!std::isfinite(det) || std::fabs(det) <= 1e-12 * largest * largest * largest || det == 0) return p;
  // The inverse of the 3 x 3 part by cofactors: inv[row][col] = cof(col, row) / det.
  double inv[3][3];  // inv[column][row]
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) {
      // The cyclic row and column indices give each cofactor its sign without a separate factor.
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      inv[c][r] = (l[c1][r1] * l[c2][r2] - l[c2][r1] * l[c1][r2]) / det;
    }
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) {
      p.inverse[4 * c + r] = static_cast<float>(inv[c][r]);
      p.linearInverse[3 * c + r] = static_cast<float>(inv[c][r]);
    }
  // The inverse's translation is minus the inverse 3 x 3 part applied to the translation held in
  // matrix[12..14].
  for (int r = 0; r < 3; ++r)
    p.inverse[12 + r] =
        static_cast<float>(-(inv[0][r] * matrix[12] + inv[1][r] * matrix[13] + inv[2][r] * matrix[14]));
  p.invertible = true;
  // A similarity needs every column length within 1e-5 of the largest, relative to it, and each
  // pair of columns, 0-1, 1-2 and 2-0, at right angles within a tolerance that grows with the
  // square of the scale; a mirrored matrix can pass.
  const double tolerance = 1e-5 * largest;
  bool similarity = true;
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(lengths[a] - largest) > tolerance) similarity = false;
    const int b = (a + 1) % 3;
    if (std::fabs(l[a][0] * l[b][0] + l[a][1] * l[b][1] + l[a][2] * l[b][2]) > tolerance * largest)
      similarity = false;
  }
  p.similarity = similarity;
  // The mean of the three lengths, which agree within the tolerance whenever similarity holds.
  p.uniformScale = static_cast<float>((lengths[0] + lengths[1] + lengths[2]) / 3);
  return p;
}

bool sphereAgainstFrame(const MeshFrame& frame, Vector3 centre, float radius, int32_t& face) {
  const float outer = radius + frame.radius;
  // Beyond the radii of the sphere and of the frame's bounding sphere summed, no triangle can be
  // touched.
  if (outer * outer < squared(minus(centre, vectorOf(frame.centre)))) return false;
  // A hit on the frame's first vertex returns before any triangle is tried, leaving face
  // unchanged.
  if (squared(minus(vectorOf(frame.triangles[0].position), centre)) <= radius * radius) return true;
  // Runs are checked with the sphere enlarged by the slack, since the triangle test accepts points
  // just outside a triangle; the box padding covers only rounding.
  const float reach = radius + angleSlack * longestEdgeOf(frame);
  const MeshVertex* v = frame.triangles.data();
  bool hit = false;
  visitTriangles(
      frame, [&](const CollisionBox& box) { return sphereReaches(box, centre, reach); },
      [&](int32_t i) {
        if (!sphereTouchesTriangle(v[3 * i].position, v[3 * i + 1].position, v[3 * i + 2].position, centre, radius))
          return true;
        face = 3 * i;
        hit = true;
        return false;
      });
  return hit;
}

bool boxAgainstFrame(const MeshFrame& frame, Vector3 centre, const Vector3 halfAxes[3], int32_t& face) {
  // The corner farthest from the centre; the axes need not be at right
  // angles once the box is carried into a scaled object's space.
  float corner = 0;
  // With the first half-axis's sign fixed at +, the other four corners are the negatives of these,
  // so four sums find the farthest of all eight.
  for (float sb : {1.0f, -1.0f})
    for (float sc : {1.0f, -1.0f}) {
      const Vector3 c = {halfAxes[0].x + sb * halfAxes[1].x + sc * halfAxes[2].x,
                         halfAxes[0].y + sb * halfAxes[1].y + sc * halfAxes[2].y,
                         halfAxes[0].z + sb * halfAxes[1].z + sc * halfAxes[2].z};
      corner = std::max(corner, squared(c));
    }
  const float outer = frame.radius + std::sqrt(corner);
  if (outer * outer < squared(minus(centre, vectorOf(frame.centre)))) return false;
  float reach[3];
  // The half-extent along axis k of the axis-aligned box around the parallelepiped is the sum of
  // the magnitudes of the half-axes' k components.
  for (int k = 0; k < 3; ++k)
    reach[k] = std::fabs(component(halfAxes[0], k)) + std::fabs(component(halfAxes[1], k)) +
               std::fabs(component(halfAxes[2], k));
  const MeshVertex* v = frame.triangles.data();
  bool hit = false;
  visitTriangles(
      frame, [&](const CollisionBox& box) { return boxesOverlap(box, centre, reach); },
      [&](int32_t i) {
        if (!boxTouchesTriangle(v[3 * i].position, v[3 * i + 1].position, v[3 * i + 2].position, centre, halfAxes))
          return true;
        face = 3 * i;
        hit = true;
        return false;
      });
  return hit;
}

bool rayAgainstFrame(const MeshFrame& frame, Vector3 start, Vector3 direction, RayCandidates& best) {
  // The range of the line's parameter inside a box; the ray is tested in
  // both directions, behind its start too.
  auto crossing = [&](const CollisionBox& box, float& enter, float& exit) {
    enter = -INFINITY, exit = INFINITY;
    for (int k = 0; k < 3; ++k) {
      const float s = component(start, k), d = component(direction, k);
      // A direction with no k component meets this slab only if the start lies within it, and then
      // for every parameter.
      if (d == 0) {
        if (s < box.lo[k] || s > box.hi[k]) return false;
        continue;
      }
      float a = (box.lo[k] - s) / d, b = (box.hi[k] - s) / d;
      if (a > b) std::swap(a, b);
      enter = std::max(enter, a);
      exit = std::min(exit, b);
    }
    // Both ends may be negative: the whole line is kept, including the part behind the start.
    return enter <= exit;
  };
  auto reachable = [&](const CollisionBox& box) {
    float enter, exit;
    if (!crossing(box, enter, exit)) return false;
    // With a positive candidate, only a box whose range holds a parameter in (0, positiveT] can
    // improve the result; negatives no longer matter because distance() prefers a positive.
    if (best.positive) return enter <= best.positiveT && exit > 0;
    // With only a negative candidate, a box matters if it reaches a parameter at or past that
    // candidate toward 0 or beyond.
    if (best.negative) return exit >= best.negativeT;
    return true;
  };
  const MeshVertex* v = frame.triangles.data();
  bool kept = false;
  visitTriangles(frame, reachable, [&](int32_t i) {
    float t;
    if (!rayCrossesTriangle(v[3 * i].position, v[3 * i + 1].position, v[3 * i + 2].position, start, direction, t))
      return true;
    // A crossing at exactly 0 is kept as neither; crossings at -3, 5 and 2, in that order, leave
    // positiveT 2 and negativeT -3.
    if (t > 0 && (!best.positive || t < best.positiveT)) {
      best.positive = true, best.positiveT = t, best.positiveFace = 3 * i;
      kept = true;
    } else if (t < 0 && (!best.negative || t > best.negativeT)) {
      best.negative = true, best.negativeT = t, best.negativeFace = 3 * i;
      kept = true;
    }
    // The walk always continues, since the nearest crossing may lie in a later triangle.
    return true;
  });
  return kept;
}

const MeshFrame* collisionFrame(const MeshObject& mesh, int32_t frame) {
  if (frame < 0 || frame >= mesh.frames.count()) return nullptr;
  const MeshFrame& f = mesh.frames[frame];
  // Fewer than three vertices hold no triangle.
  return f.triangles.count() < 3 ? nullptr : &f;
}

bool sphereAgainstObject(const ObjectSlot& slot, int32_t frameNumber, const float matrix[16], Vector3 centre,
                         float radius, int32_t& face) {
  // Reset here so that every early return reports no face.
  face = -1;
  const ObjectPlacement placement = placementOf(matrix);
  if (!placement.invertible) return false;
  const Vector3 inside = transformPoint(placement.inverse, centre);
  for (const auto& mesh : slot.meshes) {
    const MeshFrame* frame = collisionFrame(*mesh, frameNumber);
    if (!frame) continue;
    // Under a similarity the sphere stays round in object space with its radius divided by the
    // scale, so radius 3 under scale 2 tests 1.5; otherwise the triangles are carried to the
    // world.
    const bool hit = placement.similarity
                         ? sphereAgainstFrame(*frame, inside, radius / placement.uniformScale, face)
                         : sphereAgainstPlacedFrame(*frame, placement, centre, radius, face);
    // The first mesh touched, in slot order, ends the query.
    if (hit) return true;
  }
  return false;
}

bool boxAgainstObject(const ObjectSlot& slot, int32_t frameNumber, const float matrix[16], Vector3 centre,
                      const Vector3 halfAxes[3], int32_t& face) {
  face = -1;
  const ObjectPlacement placement = placementOf(matrix);
  if (!placement.invertible) return false;
  const Vector3 inside = transformPoint(placement.inverse, centre);
  Vector3 axes[3];
  // Half-axes are directions and are carried by the inverse's 3 x 3 part only; in object space the
  // box becomes a parallelepiped.
  for (int k = 0; k < 3; ++k) axes[k] = transformDirection(placement.inverse, halfAxes[k]);
  for (const auto& mesh : slot.meshes) {
    const MeshFrame* frame = collisionFrame(*mesh, frameNumber);
    if (frame && boxAgainstFrame(*frame, inside, axes, face)) return true;
  }
  return false;
}

float rayAgainstObject(const ObjectSlot& slot, int32_t frameNumber, const float matrix[16], Vector3 start,
                       Vector3 direction, int32_t& face) {
  face = -1;
  const ObjectPlacement placement = placementOf(matrix);
  if (!placement.invertible) return 0;
  const float length = squared(direction);
  // A near-zero direction is left unscaled, and it is rejected below only if it carries to exactly
  // zero.
  if (length > 1e-7f) {
    const float scale = 1.0f / std::sqrt(length);
    direction = {direction.x * scale, direction.y * scale, direction.z * scale};
  }
  // Normalised in the world and carried over unnormalised, the parameter of
  // a crossing stays a distance in the world.
  const Vector3 s = transformPoint(placement.inverse, start);
  // The object-space direction is left unnormalised, so s + t d carries to start + t direction and
  // t stays a world distance.
  const Vector3 d = transformDirection(placement.inverse, direction);
  const float dd = squared(d);
  if (dd == 0) return 0;
  RayCandidates best;
  for (const auto& mesh : slot.meshes) {
    const MeshFrame* frame = collisionFrame(*mesh, frameNumber);
    if (!frame) continue;
    // The line misses the frame's bounding sphere: no triangle to cross.
    const Vector3 toCentre = minus(vectorOf(frame->centre), s);
    // along is the parameter of the line's point nearest the frame's centre, and nearest is the
    // offset from that point to the centre.
    const float along = (toCentre.x * d.x + toCentre.y * d.y + toCentre.z * d.z) / dd;
    const Vector3 nearest = minus(toCentre, {d.x * along, d.y * along, d.z * along});
    // The bounding radius gets a small rounding margin, partly relative and partly growing with
    // the centre's distance from the origin.
    const float reach = frame->radius * 1.0001f + 1e-4f * (1 + std::sqrt(squared(vectorOf(frame->centre))));
    if (squared(nearest) > reach * reach) continue;
    // best is shared across meshes, so the nearest crossing over all the slot's meshes wins.
    rayAgainstFrame(*frame, s, d, best);
  }
  face = best.face();
  // A positive crossing wins over any negative one; with neither, the result is 0 and the face -1.
  return best.distance();
}

bool sphereAgainstBox(const float matrix[16], Vector3 centre, float radius, Vector3 halfSizes) {
  const ObjectPlacement placement = placementOf(matrix);
  if (!placement.invertible) return false;
  // Negative sizes count as their magnitudes.
  const float h[3] = {std::fabs(halfSizes.x), std::fabs(halfSizes.y), std::fabs(halfSizes.z)};
  if (placement.similarity) {
    // The box is centred at the origin of the placed space; with a similarity, the clamped
    // distance is measured there against the radius divided by the scale.
    const Vector3 p = transformPoint(placement.inverse, centre);
    const float r = radius / placement.uniformScale;
    float sum = 0;
    for (int k = 0; k < 3; ++k) {
      const float c = component(p, k);
      if (c < -h[k]) sum += (c + h[k]) * (c + h[k]);
      else if (c > h[k]) sum += (c - h[k]) * (c - h[k]);
    }
    return sum <= r * r;
  }
  // A box under a stretching transform: the nearest point of the placed
  // box, min |L u - q| over |u_k| <= h_k, is found among the 27 ways of
  // holding each coordinate at -h, at +h or free.
  double l[3][3];  // l[column][row]
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) l[c][r] = matrix[4 * c + r];
  // The centre is taken relative to the translation, so the box's point for coordinates u is L u
  // and its distance to the centre is |L u - q|.
  const double q[3] = {centre.x - matrix[12], centre.y - matrix[13], centre.z - matrix[14]};
  double nearest = INFINITY;
  for (int state = 0; state < 27; ++state) {
    // For example, state 5 gives hold {1, 0, -1}: u0 held at +h0, u1 free and u2 held at -h2;
    // state 13 leaves all three free.
    int hold[3] = {state % 3 - 1, state / 3 % 3 - 1, state / 9 - 1};  // -1, +1 held, 0 free
    double u[3] = {hold[0] * double(h[0]), hold[1] * double(h[1]), hold[2] * double(h[2])};
    int free[3], freeCount = 0;
    for (int k = 0; k < 3; ++k)
      if (hold[k] == 0) free[freeCount++] = k;
    // Normal equations of the free coordinates: G u_f = L_f^T (q - L_held u_held).
    double rest[3];
    for (int r = 0; r < 3; ++r) {
      rest[r] = q[r];
      for (int k = 0; k < 3; ++k)
        if (hold[k] != 0) rest[r] -= l[k][r] * u[k];
    }
    // Each row a holds the free Gram entries and, in column freeCount, its right-hand side.
    double g[3][4];
    for (int a = 0; a < freeCount; ++a) {
      for (int b = 0; b < freeCount; ++b)
        g[a][b] = l[free[a]][0] * l[free[b]][0] + l[free[a]][1] * l[free[b]][1] + l[free[a]][2] * l[free[b]][2];
      g[a][freeCount] = l[free[a]][0] * rest[0] + l[free[a]][1] * rest[1] + l[free[a]][2] * rest[2];
    }
    bool solved = true;
    for (int a = 0; a < freeCount && solved; ++a) {  // Gauss-Jordan with partial pivoting
      int pivot = a;
      for (int b = a + 1; b < freeCount; ++b)
        if (std::fabs(g[b][a]) > std::fabs(g[pivot][a])) pivot = b;
      // Linearly dependent free columns leave no unique solution, and this state is skipped.
      if (std::fabs(g[pivot][a]) < 1e-300) solved = false;
      if (!solved) break;
      for (int c = 0; c <= freeCount; ++c) std::swap(g[a][c], g[pivot][c]);
      for (int b = 0; b < freeCount; ++b) {
        if (b == a) continue;
        const double f = g[b][a] / g[a][a];
        for (int c = a; c <= freeCount; ++c) g[b][c] -= f * g[a][c];
      }
    }
    if (!solved) continue;
    bool feasible = true;
    for (int a = 0; a < freeCount; ++a) {
      u[free[a]] = g[a][freeCount] / g[a][a];
      // A free coordinate beyond its half-size, past a tiny relative tolerance, makes the state no
      // candidate; the states that hold that coordinate cover that part of the boundary.
      if (std::fabs(u[free[a]]) > h[free[a]] * (1 + 1e-9)) feasible = false;
    }
    if (!feasible) continue;
    double distance = 0;
    for (int r = 0; r < 3; ++r) {
      // The residual of the placed point against the centre, squared and summed over the three
      // rows.
      const double d = l[0][r] * u[0] + l[1][r] * u[1] + l[2][r] * u[2] - q[r];
      distance += d * d;
    }
    nearest = std::min(nearest, distance);
  }
  // The squared distance is compared in double with the squared radius, so a sphere that just
  // touches the box counts as a hit.
  return nearest <= double(radius) * radius;
}

}  // namespace vxl
