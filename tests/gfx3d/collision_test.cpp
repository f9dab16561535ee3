// Collision queries against an independent check: every query is answered
// again in world space, in double precision, by plain geometry over every
// triangle (closest points, polygon clipping, barycentric crossings). Cases
// that land within rounding of a boundary are counted and left out of the
// comparison; there must be few of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include <vxl/gfx3d.h>

#include "core/runtime_state.h"
#include "gfx3d/collision.h"
#include "gfx3d/engine.h"

namespace vxl::test {
namespace {

using D3 = std::array<double, 3>;
D3 sub(D3 a, D3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
D3 add(D3 a, D3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
D3 mul(D3 a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(D3 a, D3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
D3 cross(D3 a, D3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double norm(D3 a) { return std::sqrt(dot(a, a)); }

using Triangle = std::array<D3, 3>;

D3 place(const float m[16], const float* p) {
  D3 out;
  for (int r = 0; r < 3; ++r)
    out[r] = double(m[r]) * p[0] + double(m[r + 4]) * p[1] + double(m[r + 8]) * p[2] + double(m[r + 12]);
  return out;
}

// ---- The independent answers ----

double distanceToSegment(D3 p, D3 a, D3 b) {
  const D3 ab = sub(b, a);
  const double t = std::clamp(dot(sub(p, a), ab) / dot(ab, ab), 0.0, 1.0);
  return norm(sub(p, add(a, mul(ab, t))));
}

// The distance from a point to the (solid) triangle.
double distanceToTriangle(D3 p, const Triangle& t) {
  const D3 n = cross(sub(t[1], t[0]), sub(t[2], t[0]));
  const double nn = dot(n, n);
  const double d = dot(sub(p, t[0]), n) / nn;
  const D3 onPlane = sub(p, mul(n, d));
  bool inside = true;
  for (int i = 0; i < 3; ++i)
    if (dot(cross(sub(t[(i + 1) % 3], t[i]), sub(onPlane, t[i])), n) < 0) inside = false;
  if (inside) return std::fabs(d) * std::sqrt(nn);
  return std::min({distanceToSegment(p, t[0], t[1]), distanceToSegment(p, t[1], t[2]), distanceToSegment(p, t[2], t[0])});
}

// The sum of the angles under which a point in the triangle's plane sees its
// edges: a full turn inside. The queries let a point 1 % short of a full
// turn count as inside, which widens a sphere's reach slightly.
double angleSum(D3 p, const Triangle& t) {
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    const D3 a = sub(t[i], p), b = sub(t[(i + 1) % 3], p);
    sum += std::acos(std::clamp(dot(a, b) / (norm(a) * norm(b)), -1.0, 1.0));
  }
  return sum;
}

enum class Verdict { miss, hit, unsure };

Verdict sphereVerdict(D3 c, double r, const Triangle& t, double eps) {
  const double distance = distanceToTriangle(c, t);
  if (distance < r - eps) return Verdict::hit;
  const D3 n = cross(sub(t[2], t[0]), sub(t[1], t[0]));
  const double d = dot(sub(c, t[0]), n) / norm(n);
  const double sum = angleSum(sub(c, mul(n, d / norm(n))), t);
  const double fullTurn = 0.99 * 2 * M_PI;
  if (std::fabs(d) < r - eps && sum > fullTurn + 1e-4) return Verdict::hit;
  if (distance > r + eps && !(std::fabs(d) < r + eps && sum > fullTurn - 1e-4)) return Verdict::miss;
  return Verdict::unsure;
}

// Clips the triangle against the slabs of an axis-aligned box: whatever is
// left is where they meet.
bool triangleMeetsBox(const Triangle& t, D3 lo, D3 hi) {
  std::vector<D3> polygon(t.begin(), t.end());
  for (int k = 0; k < 3; ++k)
    for (int side = 0; side < 2; ++side) {
      auto inside = [&](const D3& p) { return side == 0 ? p[k] >= lo[k] : p[k] <= hi[k]; };
      const double bound = side == 0 ? lo[k] : hi[k];
      std::vector<D3> kept;
      for (size_t i = 0; i < polygon.size(); ++i) {
        const D3 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        if (inside(a)) kept.push_back(a);
        if (inside(a) != inside(b)) kept.push_back(add(a, mul(sub(b, a), (bound - a[k]) / (b[k] - a[k]))));
      }
      polygon = std::move(kept);
      if (polygon.empty()) return false;
    }
  return true;
}

Verdict boxVerdict(D3 centre, D3 half, const Triangle& t, double eps) {
  const D3 e = {eps, eps, eps};
  if (triangleMeetsBox(t, add(sub(centre, half), e), sub(add(centre, half), e))) return Verdict::hit;
  if (!triangleMeetsBox(t, sub(sub(centre, half), e), add(add(centre, half), e))) return Verdict::miss;
  return Verdict::unsure;
}

// Where the line s + t d crosses the triangle.
Verdict rayVerdict(D3 s, D3 d, const Triangle& tri, double eps, double& t) {
  const D3 e1 = sub(tri[1], tri[0]), e2 = sub(tri[2], tri[0]);
  const D3 p = cross(d, e2);
  const double det = dot(e1, p);
  const double sine = det / (norm(e1) * norm(e2));  // how far from parallel
  if (std::fabs(sine) < 1e-6) return Verdict::unsure;
  const D3 q = sub(s, tri[0]);
  const double u = dot(q, p) / det;
  const D3 qe = cross(q, e1);
  const double v = dot(d, qe) / det;
  t = dot(e2, qe) / det;
  const double w = 1 - u - v;
  if (u > eps && v > eps && w > eps) return Verdict::hit;
  if (u < -eps || v < -eps || w < -eps) return Verdict::miss;
  return Verdict::unsure;
}

// ---- Fixtures ----

struct Rng {
  std::mt19937 engine{20261212};
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); }
  D3 point(double extent) { return {uniform(-extent, extent), uniform(-extent, extent), uniform(-extent, extent)}; }
};

MeshVertex vertexAt(double x, double y, double z) {
  MeshVertex v{};
  v.position[0] = float(x), v.position[1] = float(y), v.position[2] = float(z);
  v.setColour(noVertexColour);
  return v;
}

// A mesh of one frame with the given triangle corners.
std::unique_ptr<MeshObjectX> meshOf(const std::vector<D3>& corners) {
  auto mesh = std::make_unique<MeshObjectX>();
  MeshFrame& frame = mesh->frames.append(MeshFrame());
  for (const D3& c : corners) frame.triangles.append(vertexAt(c[0], c[1], c[2]));
  computeBounds(*mesh);
  return mesh;
}

// Triangles of random sizes around random points of a cube of side 4.
std::vector<D3> randomTriangles(Rng& rng, int count) {
  std::vector<D3> corners;
  for (int i = 0; i < count; ++i) {
    const D3 middle = rng.point(2);
    const double size = rng.uniform(0.1, 1.2);
    for (int c = 0; c < 3; ++c) corners.push_back(add(middle, rng.point(size)));
  }
  return corners;
}

// The unit cube centred on the origin, two triangles a face.
std::vector<D3> cubeTriangles() {
  std::vector<D3> corners;
  for (int axis = 0; axis < 3; ++axis)
    for (double side : {-0.5, 0.5}) {
      auto at = [&](double a, double b) {
        D3 p;
        p[axis] = side, p[(axis + 1) % 3] = a, p[(axis + 2) % 3] = b;
        return p;
      };
      for (D3 p : {at(-0.5, -0.5), at(0.5, -0.5), at(0.5, 0.5), at(-0.5, -0.5), at(0.5, 0.5), at(-0.5, 0.5)})
        corners.push_back(p);
    }
  return corners;
}

class Collision : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = runtime.engine3D;
    runtime.engine3D = &engine;
  }
  void TearDown() override { runtime.engine3D = previous; }

  ObjectSlot& fill(int32_t n, std::vector<std::vector<D3>> meshes) {
    ObjectSlot& slot = *engine.slot(n);
    engine.clearSlot(slot);
    slot.inUse = 1;
    slot.multiMesh = meshes.size() > 1;
    for (const auto& corners : meshes) slot.meshes.append(meshOf(corners));
    return slot;
  }

  Dodureda3D engine{nullptr};
  Dodureda3D* previous = nullptr;
};

// The placements the random cases run under.
enum class Placement { identity, rigid, uniformScale, stretched };

void placeRandomly(Dodureda3D& engine, Rng& rng, Placement kind) {
  engine.resetTransforms();
  if (kind == Placement::identity) return;
  const D3 move = rng.point(1.5);
  engine.move(float(move[0]), float(move[1]), float(move[2]));
  const D3 axis = rng.point(1);
  engine.rotate(float(rng.uniform(-180, 180)), float(axis[0]), float(axis[1]), float(axis[2]));
  if (kind == Placement::uniformScale) {
    const float s = float(rng.uniform(0.4, 2.5));
    engine.scaleBy(s, s, s);
  } else if (kind == Placement::stretched) {
    engine.scaleBy(float(rng.uniform(0.4, 2.5)), float(rng.uniform(0.4, 2.5)), float(rng.uniform(0.4, 2.5)));
    // A parent level turned another way shears the stretched axes.
    engine.push();
  }
  if (kind == Placement::stretched) {
    engine.rotate(float(rng.uniform(-180, 180)), 0.3f, 1, -0.2f);
  }
}

struct WorldMesh {
  std::vector<Triangle> triangles;
};
std::vector<WorldMesh> worldMeshes(const ObjectSlot& slot, const float m[16]) {
  std::vector<WorldMesh> out;
  for (const auto& mesh : slot.meshes) {
    WorldMesh w;
    const auto& list = mesh->frames[0].triangles;
    for (int32_t i = 0; i + 2 < list.count(); i += 3)
      w.triangles.push_back({place(m, list[i].position), place(m, list[i + 1].position), place(m, list[i + 2].position)});
    out.push_back(std::move(w));
  }
  return out;
}

struct Tally {
  int compared = 0, unsure = 0, hits = 0;
  void expectFewUnsure() const {
    EXPECT_GT(compared, 0);
    EXPECT_LT(unsure, (compared + unsure) / 50 + 5) << "too many cases within rounding of a boundary";
  }
};

constexpr Placement placements[] = {Placement::identity, Placement::rigid, Placement::uniformScale,
                                    Placement::stretched};
const char* const placementNames[] = {"identity", "rigid", "uniform scale", "stretched"};

TEST_F(Collision, SpheresAgreeWithClosestPointsOverEveryTriangle) {
  Rng rng;
  for (int p = 0; p < 4; ++p) {
    Tally tally;
    for (int round = 0; round < 12; ++round) {
      const int meshCount = 1 + round % 2;
      std::vector<std::vector<D3>> meshes;
      for (int k = 0; k < meshCount; ++k) meshes.push_back(randomTriangles(rng, round < 6 ? 200 : 12));
      const ObjectSlot& slot = fill(1, meshes);
      placeRandomly(engine, rng, placements[p]);
      const float* m = engine.composeTransform();
      const auto world = worldMeshes(slot, m);
      for (int q = 0; q < 300; ++q) {
        const D3 c = rng.point(4);
        const double r = rng.uniform(0.02, 1.0);
        // Expected: the first mesh hit, by its first vertex or its first triangle hit.
        bool hit = false, unsure = false, faceKnown = true;
        int32_t face = -1;
        for (const WorldMesh& w : world) {
          const double first = norm(sub(w.triangles[0][0], c));
          if (std::fabs(first - r) < 1e-4) unsure = true;
          if (first <= r) {
            hit = true;
            break;
          }
          for (size_t t = 0; t < w.triangles.size() && !hit; ++t) {
            const Verdict v = sphereVerdict(c, r, w.triangles[t], 1e-4);
            if (v == Verdict::unsure) faceKnown = false, unsure = true;
            if (v == Verdict::hit) hit = true, face = int32_t(3 * t);
          }
          if (hit || unsure) break;
        }
        if (unsure) {
          ++tally.unsure;
          continue;
        }
        ++tally.compared;
        tally.hits += hit;
        const bool got = sphereCollision3D(1, 0, r, c[0], c[1], c[2]);
        ASSERT_EQ(got, hit) << placementNames[p] << " round " << round << " query " << q;
        if (faceKnown) {
          ASSERT_EQ(lastHitFace(), hit ? face : -1) << placementNames[p] << " query " << q;
        }
      }
    }
    tally.expectFewUnsure();
    EXPECT_GT(tally.hits, tally.compared / 10) << placementNames[p];
    EXPECT_LT(tally.hits, tally.compared * 9 / 10) << placementNames[p];
  }
}

TEST_F(Collision, BoxesAgreeWithClippingEveryTriangle) {
  Rng rng;
  for (int p = 0; p < 4; ++p) {
    Tally tally;
    for (int round = 0; round < 12; ++round) {
      std::vector<std::vector<D3>> meshes = {randomTriangles(rng, round < 6 ? 200 : 12)};
      if (round % 2) meshes.push_back(randomTriangles(rng, 30));
      const ObjectSlot& slot = fill(2, meshes);
      placeRandomly(engine, rng, placements[p]);
      const auto world = worldMeshes(slot, engine.composeTransform());
      for (int q = 0; q < 300; ++q) {
        const D3 c = rng.point(4);
        const D3 size = {rng.uniform(0.02, 2.5), rng.uniform(0.02, 2.5), rng.uniform(0.02, 2.5)};
        bool hit = false, unsure = false;
        int32_t face = -1;
        for (const WorldMesh& w : world) {
          for (size_t t = 0; t < w.triangles.size() && !hit && !unsure; ++t) {
            const Verdict v = boxVerdict(c, mul(size, 0.5), w.triangles[t], 1e-5);
            if (v == Verdict::unsure) unsure = true;
            if (v == Verdict::hit) hit = true, face = int32_t(3 * t);
          }
          if (hit || unsure) break;
        }
        if (unsure) {
          ++tally.unsure;
          continue;
        }
        ++tally.compared;
        tally.hits += hit;
        ASSERT_EQ(boxCollision3D(2, 0, c[0], c[1], c[2], size[0], size[1], size[2]), hit)
            << placementNames[p] << " round " << round << " query " << q;
        ASSERT_EQ(lastHitFace(), face) << placementNames[p] << " query " << q;
      }
    }
    tally.expectFewUnsure();
    EXPECT_GT(tally.hits, tally.compared / 10) << placementNames[p];
  }
}

TEST_F(Collision, RaysAgreeWithCrossingsOfEveryTriangle) {
  Rng rng;
  for (int p = 0; p < 4; ++p) {
    Tally tally;
    int negatives = 0;
    for (int round = 0; round < 12; ++round) {
      std::vector<std::vector<D3>> meshes = {randomTriangles(rng, round < 6 ? 200 : 12)};
      if (round % 2) meshes.push_back(randomTriangles(rng, 30));
      const ObjectSlot& slot = fill(3, meshes);
      placeRandomly(engine, rng, placements[p]);
      const auto world = worldMeshes(slot, engine.composeTransform());
      for (int q = 0; q < 300; ++q) {
        const D3 s = rng.point(5);
        // Half the rays aim at the mesh's region, half anywhere.
        D3 d = q % 2 ? sub(rng.point(2), s) : rng.point(1);
        d = mul(d, rng.uniform(0.5, 3));  // the length given does not matter
        const D3 unit = mul(d, 1 / norm(d));
        std::optional<double> ahead, behind;
        int32_t aheadFace = -1, behindFace = -1;
        std::vector<double> sure, doubtful;
        for (const WorldMesh& w : world)
          for (size_t i = 0; i < w.triangles.size(); ++i) {
            double t = 0;
            const Verdict v = rayVerdict(s, unit, w.triangles[i], 1e-5, t);
            if (v == Verdict::unsure) doubtful.push_back(t);
            if (v != Verdict::hit) continue;
            sure.push_back(t);
            if (t > 0 && (!ahead || t < *ahead)) ahead = t, aheadFace = int32_t(3 * i);
            if (t < 0 && (!behind || t > *behind)) behind = t, behindFace = int32_t(3 * i);
          }
        // Unsure when a crossing within rounding of an edge, or a second
        // crossing at the same distance, could take the kept one's place.
        const double kept = ahead ? *ahead : behind ? *behind : -INFINITY;
        auto competes = [&](double t) { return ahead ? t > -1e-5 && t < *ahead + 1e-5 : t > kept - 1e-5; };
        bool unsure = std::fabs(kept) < 1e-5;
        for (double t : doubtful) unsure = unsure || competes(t);
        int ties = 0;
        for (double t : sure) ties += (ahead || behind) && std::fabs(t - kept) < 1e-5;
        unsure = unsure || ties > 1;
        if (unsure) {
          ++tally.unsure;
          continue;
        }
        ++tally.compared;
        const double expected = ahead ? *ahead : behind ? *behind : 0;
        const int32_t face = ahead ? aheadFace : behind ? behindFace : -1;
        tally.hits += expected != 0;
        negatives += expected < 0;
        const double got = rayCollision3D(3, 0, s[0], s[1], s[2], d[0], d[1], d[2]);
        ASSERT_NEAR(got, expected, 1e-4) << placementNames[p] << " round " << round << " query " << q;
        ASSERT_EQ(lastHitFace(), face) << placementNames[p] << " query " << q;
      }
    }
    tally.expectFewUnsure();
    EXPECT_GT(tally.hits, tally.compared / 4) << placementNames[p];
    EXPECT_GT(negatives, 10) << placementNames[p];
  }
}

// The bounds that let queries skip runs of triangles must not change an
// answer: a coherent mesh (a subdivided sphere, neighbours in order) with
// queries grazing its surface.
TEST_F(Collision, RunBoundsOnACoherentMeshChangeNoAnswer) {
  std::vector<D3> corners;
  const int rings = 40, segments = 60;
  auto at = [&](int ring, int segment) {
    const double a = M_PI * ring / rings, b = 2 * M_PI * segment / segments;
    return D3{std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b)};
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j)
      for (D3 p : {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)})
        corners.push_back(p);
  const ObjectSlot& slot = fill(4, {corners});
  const MeshFrame& frame = slot.meshes[0]->frames[0];
  ASSERT_NE(collisionBoundsOf(frame), nullptr);
  Rng rng;
  const MeshVertex* v = frame.triangles.data();
  const int32_t triangles = frame.triangles.count() / 3;
  for (int q = 0; q < 2000; ++q) {
    const D3 c = mul(rng.point(1), 1.3);
    const Vector3 centre = {float(c[0]), float(c[1]), float(c[2])};
    const float radius = float(rng.uniform(0.01, 0.3));
    // The plain loop the bounds stand in for.
    int32_t loopFace = -1;
    for (int32_t i = 0; i < triangles && loopFace < 0; ++i)
      if (sphereTouchesTriangle(v[3 * i].position, v[3 * i + 1].position, v[3 * i + 2].position, centre, radius))
        loopFace = 3 * i;
    int32_t face = -1;
    const bool hit = sphereAgainstFrame(frame, centre, radius, face);
    const bool firstVertex = norm(sub(c, {0, 1, 0})) <= radius;
    if (!firstVertex) {
      ASSERT_EQ(hit, loopFace >= 0) << q;
      ASSERT_EQ(face, loopFace) << q;
    }
    const Vector3 axes[3] = {{radius, 0, 0}, {0, radius * 2, 0}, {0, 0, radius / 2}};
    int32_t boxLoopFace = -1;
    for (int32_t i = 0; i < triangles && boxLoopFace < 0; ++i)
      if (boxTouchesTriangle(v[3 * i].position, v[3 * i + 1].position, v[3 * i + 2].position, centre, axes))
        boxLoopFace = 3 * i;
    ASSERT_EQ(boxAgainstFrame(frame, centre, axes, face), boxLoopFace >= 0) << q;
    if (boxLoopFace >= 0) {
      ASSERT_EQ(face, boxLoopFace) << q;
    }
    const D3 toward = sub(rng.point(0.9), c);
    const Vector3 direction = {float(toward[0]), float(toward[1]), float(toward[2])};
    RayCandidates loop, bounded;
    for (int32_t i = 0; i < triangles; ++i) {
      float t;
      if (!rayCrossesTriangle(v[3 * i].position, v[3 * i + 1].position, v[3 * i + 2].position, centre, direction, t))
        continue;
      if (t > 0 && (!loop.positive || t < loop.positiveT)) loop.positive = true, loop.positiveT = t, loop.positiveFace = 3 * i;
      if (t < 0 && (!loop.negative || t > loop.negativeT)) loop.negative = true, loop.negativeT = t, loop.negativeFace = 3 * i;
    }
    rayAgainstFrame(frame, centre, direction, bounded);
    ASSERT_EQ(bounded.distance(), loop.distance()) << q;
    ASSERT_EQ(bounded.face(), loop.face()) << q;
  }
}

TEST_F(Collision, RigidPlacementsUseTheTransposedRotation) {
  engine.move(1, -2, 3);
  engine.rotate(37, 0.2f, 1, -0.4f);
  engine.rotate(-80, 1, 0, 0);
  const float* m = engine.composeTransform();
  const ObjectPlacement p = placementOf(m);
  ASSERT_TRUE(p.similarity);
  EXPECT_NEAR(p.uniformScale, 1, 1e-6);
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(p.inverse[4 * c + r], m[4 * r + c], 1e-6);
    const float rotatedBack = -(m[4 * c] * m[12] + m[4 * c + 1] * m[13] + m[4 * c + 2] * m[14]);
    EXPECT_NEAR(p.inverse[12 + c], rotatedBack, 1e-5);
  }
}

// A unit cube stretched 4 times along x: its faces at x = +-2 are where the
// queries find it.
TEST_F(Collision, StretchedObjectsAreHitWhereTheyAreDrawn) {
  fill(5, {cubeTriangles()});
  engine.move(0, 0, -1);
  engine.scaleBy(4, 1, 1);
  EXPECT_NEAR(rayCollision3D(5, 0, 10, 0, -1, -1, 0, 0), 8, 1e-5);
  EXPECT_NEAR(rayCollision3D(5, 0, 0, 10, -1, 0, -1, 0), 9.5, 1e-5);
  EXPECT_TRUE(sphereCollision3D(5, 0, 0.35, 2.3, 0.1, -1.2));
  EXPECT_FALSE(sphereCollision3D(5, 0, 0.25, 2.3, 0.1, -1.2));
  EXPECT_TRUE(boxCollision3D(5, 0, 2.2, 0, -1, 0.5, 0.5, 0.5));
  EXPECT_FALSE(boxCollision3D(5, 0, 2.3, 0, -1, 0.5, 0.5, 0.5));
  EXPECT_TRUE(sphereBoxCollision3D(3.5, 0, -1, 1.6, 1, 1, 1));
  EXPECT_FALSE(sphereBoxCollision3D(3.5, 0, -1, 1.4, 1, 1, 1));
  // Uniformly scaled: the sphere stays a sphere in the cube's space.
  engine.scaleBy(2, 2, 2);
  EXPECT_TRUE(sphereCollision3D(5, 0, 0.35, 1.3, 0.1, -1.2));
  EXPECT_FALSE(sphereCollision3D(5, 0, 0.25, 1.3, 0.1, -1.2));
}

TEST_F(Collision, EdgeCases) {
  fill(6, {cubeTriangles()});
  // A sphere holding the first vertex hits without a face.
  EXPECT_TRUE(sphereCollision3D(6, 0, 0.1, -0.5, -0.5, -0.45));
  EXPECT_EQ(lastHitFace(), -1);
  // From inside, the nearest face ahead; facing away, the nearest behind.
  EXPECT_NEAR(rayCollision3D(6, 0, 0.1, 0.1, 0.2, 1, 0, 0), 0.4, 1e-6);
  EXPECT_GE(lastHitFace(), 0);
  EXPECT_NEAR(rayCollision3D(6, 0, 3, 0.1, 0.2, 2, 0, 0), -2.5, 1e-6);
  EXPECT_NEAR(rayCollision3D(6, 0, -3, 0.1, 0.2, 2, 0, 0), 2.5, 1e-6);
  // Parallel to a triangle, in its plane or beside it.
  fill(10, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
  EXPECT_EQ(rayCollision3D(10, 0, -1, 0.2, 0, 1, 0, 0), 0);
  EXPECT_EQ(rayCollision3D(10, 0, -1, 0.2, 0.3, 1, 0.5, 0), 0);
  EXPECT_EQ(lastHitFace(), -1);
  EXPECT_NEAR(rayCollision3D(10, 0, 0.2, 0.2, 1, 0, 0, -1), 1, 1e-6);
  EXPECT_EQ(lastHitFace(), 0);
  // Frames beyond the mesh's, before it, and empty slots find nothing.
  for (double frame : {1.0, 7.0, -1.0}) {
    EXPECT_FALSE(sphereCollision3D(6, frame, 1, 0, 0, 0));
    EXPECT_FALSE(boxCollision3D(6, frame, 0, 0, 0, 1, 1, 1));
    EXPECT_EQ(rayCollision3D(6, frame, 0, 0, 3, 0, 0, -1), 0);
    EXPECT_EQ(lastHitFace(), -1);
  }
  EXPECT_FALSE(sphereCollision3D(7, 0, 1, 0, 0, 0));
  EXPECT_FALSE(sphereCollision3D(9999, 0, 1, 0, 0, 0));
  EXPECT_EQ(rayCollision3D(-1, 0, 0, 0, 3, 0, 0, -1), 0);
  // A sphere touching a box face exactly hits, also on a stretched box.
  EXPECT_TRUE(sphereBoxCollision3D(3, 0, 0, 2, 2, 2, 2));
  EXPECT_FALSE(sphereBoxCollision3D(3, 0, 0, 1.99, 2, 2, 2));
  engine.scaleBy(2, 1, 1);
  EXPECT_TRUE(sphereBoxCollision3D(4, 0, 0, 2, 2, 2, 2));
  EXPECT_FALSE(sphereBoxCollision3D(4, 0, 0, 1.99, 2, 2, 2));
}

TEST_F(Collision, ALongBoxReachingIntoTheMeshHits) {
  // Its centre is farther from the cube than the two bounding radii combine
  // in squares, yet it reaches 0.05 into the cube.
  fill(8, {cubeTriangles()});
  EXPECT_TRUE(boxCollision3D(8, 0, 1.4, 0, 0, 1.9, 0.2, 0.2));
  EXPECT_FALSE(boxCollision3D(8, 0, 1.5, 0, 0, 1.9, 0.2, 0.2));
}

TEST_F(Collision, SeveralMeshes) {
  std::vector<D3> near = cubeTriangles(), far = cubeTriangles();
  for (D3& p : far) p[2] -= 5;
  fill(9, {far, near});
  // The sphere and the box stop at the first mesh hit; faces count within it.
  EXPECT_TRUE(sphereCollision3D(9, 0, 0.2, 0.3, 0.1, 0.55));
  const int32_t nearFace = int32_t(lastHitFace());
  EXPECT_GE(nearFace, 0);
  EXPECT_LT(nearFace, 36);
  // The ray keeps the nearest crossing ahead over both meshes.
  EXPECT_NEAR(rayCollision3D(9, 0, 0.1, 0.1, 3, 0, 0, -1), 2.5, 1e-6);
  const int32_t frontFace = int32_t(lastHitFace());
  EXPECT_NEAR(rayCollision3D(9, 0, 0.1, 0.1, -3, 0, 0, -1), 1.5, 1e-6);
  EXPECT_NEAR(rayCollision3D(9, 0, 0.1, 0.1, 3, 0, 0, 1), -2.5, 1e-6);
  EXPECT_NEAR(rayCollision3D(9, 0, 0.1, 0.1, -2, 0, 0, 1), 1.5, 1e-6);
  EXPECT_NEAR(rayCollision3D(9, 0, 0.1, 0.1, 2, 0, 0, -1), 1.5, 1e-6);
  EXPECT_EQ(lastHitFace(), frontFace);
  // A miss after a hit clears the face.
  EXPECT_FALSE(boxCollision3D(9, 0, 3, 3, 3, 1, 1, 1));
  EXPECT_EQ(lastHitFace(), -1);
}

}  // namespace
}  // namespace vxl::test

namespace vxl::test {
namespace {

// The run bounds belong to the triangle list they were built for: a mesh
// whose triangles are rebuilt from moved vertices is hit where it now is.
TEST_F(Collision, RebuiltTrianglesAreHitWhereTheyNowAre) {
  ObjectSlot& slot = *engine.slot(11);
  slot.inUse = 1;
  auto mesh = std::make_unique<MeshObjectX>();
  MeshFrame& frame = mesh->frames.append(MeshFrame());
  frame.source.append(vertexAt(0, 0, 0)).setColour(independentTrianglesMarker);
  for (int i = 0; i < 200; ++i)  // a row of small triangles along x
    for (D3 p : {D3{i * 0.1, 0, 0}, D3{i * 0.1 + 0.1, 0, 0}, D3{i * 0.1, 0.1, 0}})
      frame.source.append(vertexAt(p[0], p[1], p[2]));
  mesh->buildTriangles();
  computeBounds(*mesh);
  slot.meshes.append(std::move(mesh));
  EXPECT_NEAR(rayCollision3D(11, 0, 5.02, 0.02, 1, 0, 0, -1), 1, 1e-6);
  EXPECT_EQ(lastHitFace(), 3 * 50);
  for (MeshVertex& v : slot.meshes[0]->frames[0].source) v.position[1] += 3;
  slot.meshes[0]->buildTriangles();
  computeBounds(*slot.meshes[0]);
  EXPECT_EQ(rayCollision3D(11, 0, 5.02, 0.02, 1, 0, 0, -1), 0);
  EXPECT_NEAR(rayCollision3D(11, 0, 5.02, 3.02, 1, 0, 0, -1), 1, 1e-6);
  EXPECT_TRUE(sphereCollision3D(11, 0, 0.1, 5.02, 3.02, 0.05));
  EXPECT_FALSE(sphereCollision3D(11, 0, 0.1, 5.02, 0.02, 0.05));
}

}  // namespace
}  // namespace vxl::test
