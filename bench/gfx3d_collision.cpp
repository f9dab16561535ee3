// Collision queries per second against a 10,000-triangle mesh (a sphere of
// radius 1 in rings, neighbouring triangles next to each other in the list),
// placed by a rigid transform: the runtime's queries beside a plain loop over
// every triangle with the same triangle tests. Rays start 3 units out and
// aim inside the sphere; spheres and boxes (0.05 half size) sit anywhere in
// the cube around it, some on the surface, most inside or outside.
// Argument 1 shuffles the triangle list: runs of neighbours in the list are
// then scattered over the mesh, the worst case for the run bounds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "gfx3d/collision.h"
#include "gfx3d/engine.h"

namespace {

using vxl::Vector3;

// 50 rings times 100 segments times 2 triangles per quad gives 10,000 triangles.
constexpr int kRings = 50, kSegments = 100;  // 10,000 triangles
constexpr int kQueries = 1024;

// One sphere mesh in an object slot, the matrix placing it, and kQueries precomputed rays and
// centres, in world space. Building one is costly, so scene() keeps two, built once.
struct Scene {
  vxl::ObjectSlot slot;
  float matrix[16];
  std::vector<Vector3> rayStarts, rayDirections, centres;

  explicit Scene(bool shuffled) {
    auto mesh = std::make_unique<vxl::MeshObjectX>();
    vxl::MeshFrame& frame = mesh->frames.append(vxl::MeshFrame());
    // A point on the unit sphere, with ring 0 at the pole (0, 1, 0) and ring 50 at (0, -1, 0).
    // Segment 100 gives the same angle as segment 0, so the last column of quads closes the seam.
    auto at = [](int ring, int segment) {
      const double a = M_PI * ring / kRings, b = 2 * M_PI * segment / kSegments;
      vxl::MeshVertex v{};
      v.position[0] = static_cast<float>(std::sin(a) * std::cos(b));
      v.position[1] = static_cast<float>(std::cos(a));
      v.position[2] = static_cast<float>(std::sin(a) * std::sin(b));
      return v;
    };
    for (int i = 0; i < kRings; ++i)
      for (int j = 0; j < kSegments; ++j)
        for (auto [r, s] : {std::pair{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j}, {i + 1, j + 1}, {i, j + 1}})
          frame.triangles.append(at(r, s));
    if (shuffled) {
      std::vector<std::array<vxl::MeshVertex, 3>> triangles;
      // Regroups the flat list into triples so that whole triangles, not single vertices, are
      // shuffled.
      for (int32_t i = 0; i + 2 < frame.triangles.count(); i += 3)
        triangles.push_back({frame.triangles[i], frame.triangles[i + 1], frame.triangles[i + 2]});
      // Fixed seed 3, so the shuffled order is the same on every run.
      std::shuffle(triangles.begin(), triangles.end(), std::mt19937(3));
      frame.triangles.clear();
      for (const auto& t : triangles)
        for (const vxl::MeshVertex& v : t) frame.triangles.append(v);
    }
    // Called after any shuffle, so whatever it computes reflects the final triangle order.
    vxl::computeBounds(*mesh);
    slot.meshes.append(std::move(mesh));
    slot.inUse = 1;

    // An engine with no renderer, used only to compose the move and rotation. The sixteen floats
    // are copied out before the engine goes out of scope.
    vxl::Dodureda3D engine(nullptr);
    engine.move(2, -1, 5);
    engine.rotate(30, 0.3f, 1, 0.2f);
    const float* m = engine.composeTransform();
    std::copy(m, m + 16, matrix);

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    auto point = [&](float extent) { return Vector3{extent * unit(rng), extent * unit(rng), extent * unit(rng)}; };
    // The rays start on a radius-3 sphere and aim at a point in the 0.8 cube, so most of them
    // enter the mesh. Centres fall anywhere in the 1.2 cube. Everything is then carried into world
    // space by the matrix.
    for (int q = 0; q < kQueries; ++q) {
      Vector3 out = point(1);
      // The 1e-6 keeps the division finite if all three draws come out 0. For example, (1, 0, 0)
      // is scaled to about (3, 0, 0).
      const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z) + 1e-6f;
      out = {3 * out.x / length, 3 * out.y / length, 3 * out.z / length};
      const Vector3 aim = point(0.8f);
      rayStarts.push_back(vxl::transformPoint(matrix, out));
      rayDirections.push_back(vxl::transformDirection(matrix, {aim.x - out.x, aim.y - out.y, aim.z - out.z}));
      centres.push_back(vxl::transformPoint(matrix, point(1.2f)));
    }
  }
};

const Scene& scene(const benchmark::State& state) {
  // Both scenes are built on the first call. Benchmark argument 0 picks list order and argument 1
  // picks the shuffled list.
  static const Scene inOrder(false), shuffled(true);
  return state.range(0) ? shuffled : inOrder;
}

const vxl::MeshFrame& frameOf(const Scene& s) { return s.slot.meshes[0]->frames[0]; }

// The plain loops: the shape carried into the object's space, then every
// triangle tested in order.
bool naiveSphere(const Scene& s, Vector3 centre, float radius) {
  // The placement is derived again on every call, so the plain loop pays the same per-query set-up
  // as a full query.
  const vxl::ObjectPlacement p = vxl::placementOf(s.matrix);
  const Vector3 c = vxl::transformPoint(p.inverse, centre);
  const auto& list = frameOf(s).triangles;
  // Returns at the first touching triangle, so a hit early in the list ends the scan early.
  for (int32_t i = 0; i + 2 < list.count(); i += 3)
    if (vxl::sphereTouchesTriangle(list[i].position, list[i + 1].position, list[i + 2].position, c, radius))
      return true;
  return false;
}

bool naiveBox(const Scene& s, Vector3 centre, const Vector3 axes[3]) {
  const vxl::ObjectPlacement p = vxl::placementOf(s.matrix);
  const Vector3 c = vxl::transformPoint(p.inverse, centre);
  Vector3 a[3];
  for (int k = 0; k < 3; ++k) a[k] = vxl::transformDirection(p.inverse, axes[k]);
  const auto& list = frameOf(s).triangles;
  for (int32_t i = 0; i + 2 < list.count(); i += 3)
    if (vxl::boxTouchesTriangle(list[i].position, list[i + 1].position, list[i + 2].position, c, a)) return true;
  return false;
}

float naiveRay(const Scene& s, Vector3 start, Vector3 direction) {
  const vxl::ObjectPlacement p = vxl::placementOf(s.matrix);
  const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
  // The direction is made unit length in world space. Because the transform is rigid, d stays unit
  // length and t is measured in the same units.
  direction = {direction.x / length, direction.y / length, direction.z / length};
  const Vector3 st = vxl::transformPoint(p.inverse, start), d = vxl::transformDirection(p.inverse, direction);
  const auto& list = frameOf(s).triangles;
  vxl::RayCandidates best;
  for (int32_t i = 0; i + 2 < list.count(); i += 3) {
    float t;
    if (!vxl::rayCrossesTriangle(list[i].position, list[i + 1].position, list[i + 2].position, st, d, t)) continue;
    // Keeps the nearest crossing ahead (smallest positive t) and the nearest behind (largest
    // negative t). A crossing at exactly t = 0 is kept by neither.
    if (t > 0 && (!best.positive || t < best.positiveT)) best.positive = true, best.positiveT = t;
    if (t < 0 && (!best.negative || t > best.negativeT)) best.negative = true, best.negativeT = t;
  }
  return best.distance();
}

// Half sizes of 0.05 along each world axis, the box used for every box query.
const Vector3 kAxes[3] = {{0.05f, 0, 0}, {0, 0.05f, 0}, {0, 0, 0.05f}};

void rayQueries(benchmark::State& state) {
  const Scene& s = scene(state);
  int q = 0;
  int32_t face;
  for (auto _ : state) {
    // face receives the hit face and is not read afterwards. DoNotOptimize keeps the query from
    // being dropped.
    benchmark::DoNotOptimize(vxl::rayAgainstObject(s.slot, 0, s.matrix, s.rayStarts[q], s.rayDirections[q], face));
    // Cycles through the 1024 precomputed queries, wrapping from 1023 to 0, so hits and misses are
    // mixed.
    q = (q + 1) % kQueries;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(rayQueries)->Arg(0)->Arg(1);

void rayNaiveLoop(benchmark::State& state) {
  const Scene& s = scene(state);
  int q = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(naiveRay(s, s.rayStarts[q], s.rayDirections[q]));
    q = (q + 1) % kQueries;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(rayNaiveLoop)->Arg(0)->Arg(1);

void sphereQueries(benchmark::State& state) {
  const Scene& s = scene(state);
  int q = 0;
  int32_t face;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vxl::sphereAgainstObject(s.slot, 0, s.matrix, s.centres[q], 0.05f, face));
    q = (q + 1) % kQueries;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sphereQueries)->Arg(0)->Arg(1);

void sphereNaiveLoop(benchmark::State& state) {
  const Scene& s = scene(state);
  int q = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(naiveSphere(s, s.centres[q], 0.05f));
    q = (q + 1) % kQueries;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sphereNaiveLoop)->Arg(0)->Arg(1);

void boxQueries(benchmark::State& state) {
  const Scene& s = scene(state);
  int q = 0;
  int32_t face;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vxl::boxAgainstObject(s.slot, 0, s.matrix, s.centres[q], kAxes, face));
    q = (q + 1) % kQueries;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(boxQueries)->Arg(0)->Arg(1);

void boxNaiveLoop(benchmark::State& state) {
  const Scene& s = scene(state);
  int q = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(naiveBox(s, s.centres[q], kAxes));
    q = (q + 1) % kQueries;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(boxNaiveLoop)->Arg(0)->Arg(1);

}  // namespace
