// Normals, tangents and bitangents made from the faces of a mesh.

#include <cmath>
#include <unordered_map>
#include <vector>

#include "gfx3d/mesh.h"

namespace vxl {

namespace {

// One accumulator per welded position, or per vertex when not welding.
struct Sums {
  float normal[3] = {0, 0, 0};
  float tangent[3] = {0, 0, 0};
  float bitangent[3] = {0, 0, 0};
};

void normalisedInto(const float sum[3], float out[3]) {
  const float squared = sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2];
  // Sums with squared length up to 1e-7 are divided by 1 and kept as they are, so a zero sum stays
  // zero.
  const float length = squared > 1e-7f ? std::sqrt(squared) : 1.0f;
  for (int k = 0; k < 3; ++k) out[k] = sum[k] / length;
}

// The identity of a position when vertices in the same place are welded.
int64_t positionKey(const float p[3]) {
  // Truncated weighted sum: (1, 0, 0) gives 256 and (0.5, 0, 0) gives 128. Positions with equal
  // keys share one accumulator.
  return static_cast<int64_t>(static_cast<double>(p[1]) * 65536 + static_cast<double>(p[0]) * 256 +
                              static_cast<double>(p[2]) * 16777216);
}

}  // namespace

void makeAutomaticNormals(MeshObjectX& mesh, bool weld, bool tangents) {
  std::vector<int32_t> identity;
  std::vector<Sums> sums;
  for (MeshFrame& frame : mesh.frames) {
    auto& source = frame.source;
    identity.assign(static_cast<size_t>(source.count()), 0);
    sums.clear();
    std::unordered_map<int64_t, int32_t> byKey;
    for (int32_t i = 0; i < source.count(); ++i) {
      if (weld) {
        // The first vertex with a key creates a new slot, and later ones get the same slot.
        auto [found, added] = byKey.try_emplace(positionKey(source[i].position), static_cast<int32_t>(sums.size()));
        if (added) sums.emplace_back();
        identity[i] = found->second;
      } else {
        identity[i] = static_cast<int32_t>(sums.size());
        sums.emplace_back();
      }
    }
    walkTriangles(source, [&](int32_t a, int32_t b, int32_t c) {
      const float* p0 = source[a].position;
      const float* p1 = source[b].position;
      const float* p2 = source[c].position;
      const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
      const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
      // The cross product is not normalised, so larger triangles weigh more in the shared sums.
      const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                          e1[0] * e2[1] - e1[1] * e2[0]};
      float tangent[3] = {0, 0, 0}, bitangent[3] = {0, 0, 0};
      if (tangents) {
        const float* t0 = source[a].texture;
        const float* t1 = source[b].texture;
        const float* t2 = source[c].texture;
        for (int k = 0; k < 3; ++k) {
          // The plane through (coordinate, u, v) of the three corners.
          const float d1[3] = {p1[k] - p0[k], t1[0] - t0[0], t1[1] - t0[1]};
          const float d2[3] = {p2[k] - p0[k], t2[0] - t0[0], t2[1] - t0[1]};
          // Solves the plane pa * X + pb * u + pc * v = 0 for coordinate X, so -pb / pa is dX/du
          // (tangent) and -pc / pa is dX/dv (bitangent). Near-zero pa, from degenerate texture
          // coordinates, leaves both at 0.
          const float pa = d1[1] * d2[2] - d1[2] * d2[1];
          const float pb = d1[2] * d2[0] - d1[0] * d2[2];
          const float pc = d1[0] * d2[1] - d1[1] * d2[0];
          if (std::fabs(pa) > 0.00001f) {
            tangent[k] = -pb / pa;
            bitangent[k] = -pc / pa;
          }
        }
      }
      // Each corner adds the face's vectors to its slot, so a welded position gathers from every
      // face around it.
      for (int32_t corner : {a, b, c}) {
        Sums& s = sums[identity[corner]];
        for (int k = 0; k < 3; ++k) {
          s.normal[k] += n[k];
          s.tangent[k] += tangent[k];
          s.bitangent[k] += bitangent[k];
        }
      }
    });
    // Normalising waits until all triangles are summed.
    for (int32_t i = 0; i < source.count(); ++i) {
      const Sums& s = sums[identity[i]];
      normalisedInto(s.normal, source[i].normal);
      if (tangents) {
        normalisedInto(s.tangent, source[i].tangent);
        normalisedInto(s.bitangent, source[i].bitangent);
      }
    }
  }
  mesh.normalsPresent = 1;
  if (tangents) mesh.tangentsPresent = 1;
  // Called after every frame's vertices have been rewritten.
  mesh.buildTriangles();
}

}  // namespace vxl
