// The per-triangle tests of the collision queries, in float.

#include <algorithm>
#include <cmath>

#include "gfx3d/collision.h"

namespace vxl {

namespace {

template <typename T>
struct Vec {
  T x, y, z;
};
using V = Vec<float>;
using R = Vec<double>;
struct Corner {  // converts to either precision
  const float* p;
  template <typename T>
  operator Vec<T>() const { return {p[0], p[1], p[2]}; }
};
struct Point {
  Vector3 v;
  template <typename T>
  operator Vec<T>() const { return {v.x, v.y, v.z}; }
};
Corner at(const float* p) { return {p}; }
Point of(Vector3 v) { return {v}; }
template <typename T>
Vec<T> operator-(Vec<T> a, Vec<T> b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
template <typename T>
Vec<T> operator+(Vec<T> a, Vec<T> b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
template <typename T>
Vec<T> operator*(Vec<T> a, T s) { return {a.x * s, a.y * s, a.z * s}; }
template <typename T>
T dot(Vec<T> a, Vec<T> b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
template <typename T>
Vec<T> cross(Vec<T> a, Vec<T> b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A point inside the triangle sees its three edges under angles summing to
// a full turn; 1 % is allowed for rounding.
constexpr float insideAngleSum = 6.2203536f;

bool insideByAngles(V p, const V corners[3]) {
  float sum = 0;
  for (int i = 0; i < 3; ++i) {
    const V a = corners[i] - p, b = corners[(i + 1) % 3] - p;
    const float lengths = std::sqrt(dot(a, a)) * std::sqrt(dot(b, b));
    if (lengths <= 1e-8f) continue;
    // Rounding can take the cosine just past 1, where acos has no value.
    sum += std::acos(std::clamp(dot(a, b) / lengths, -1.0f, 1.0f));
  }
  return sum >= insideAngleSum;
}

}  // namespace

Vector3 transformPoint(const float m[16], Vector3 p) {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 transformDirection(const float m[16], Vector3 d) {
  return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
          m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

bool sphereTouchesTriangle(const float* p0, const float* p1, const float* p2, Vector3 centre, float radius) {
  const V t[3] = {at(p0), at(p1), at(p2)};
  const V c = of(centre);
  V n = cross(t[2] - t[0], t[1] - t[0]);
  const float squared = dot(n, n);
  if (squared > 1e-7f) n = n * (1.0f / std::sqrt(squared));
  const float d = dot(n, c) - dot(n, t[0]);
  if (!(std::fabs(d) < radius)) return false;  // the sphere does not cut the plane
  if (insideByAngles(c - n * d, t)) return true;
  for (int i = 0; i < 3; ++i) {
    const V edge = t[(i + 1) % 3] - t[i];
    const float length = std::sqrt(dot(edge, edge));
    if (length < 1e-8f) continue;
    const V direction = edge * (1.0f / length);
    const float along = dot(direction, c - t[i]);
    const V closest = along <= 0 ? t[i] : along >= length ? t[(i + 1) % 3] : t[i] + direction * along;
    const V apart = c - closest;
    if (std::sqrt(dot(apart, apart)) < radius) return true;
  }
  return false;
}

bool boxTouchesTriangle(const float* p0, const float* p1, const float* p2, Vector3 centre, const Vector3 axes[3]) {
  const V t[3] = {at(p0), at(p1), at(p2)};
  const V b = of(centre);
  const V a[3] = {of(axes[0]), of(axes[1]), of(axes[2])};
  const V edges[3] = {t[1] - t[0], t[2] - t[1], t[0] - t[2]};
  auto separates = [&](V l) {
    const float middle = dot(b, l);
    const float reach = std::fabs(dot(l, a[0])) + std::fabs(dot(l, a[1])) + std::fabs(dot(l, a[2]));
    const float d0 = dot(t[0], l), d1 = dot(t[1], l), d2 = dot(t[2], l);
    const float lowest = std::min({d0, d1, d2}), highest = std::max({d0, d1, d2});
    return middle + reach < lowest || middle - reach > highest;
  };
  for (const V& axis : a)
    if (separates(axis)) return false;
  for (const V& axis : a)
    for (const V& edge : edges)
      if (separates(cross(axis, edge))) return false;
  return !separates(cross(edges[0], edges[1]));
}

bool rayCrossesTriangle(const float* p0, const float* p1, const float* p2, Vector3 start, Vector3 direction,
                        float& t) {
  // In double: a ray meeting a triangle at a shallow angle loses most of
  // float's digits in the division below.
  const R t0 = at(p0), t1 = at(p1), t2 = at(p2);
  const R s = of(start), d = of(direction);
  const R u = t1 - t0, w = t2 - t0;
  const R n = cross(u, w);
  if (n.x == 0 && n.y == 0 && n.z == 0) return false;
  const R end = s + d;
  const double denominator = dot(n, end - s);
  if (denominator == 0) return false;  // parallel to the plane
  const double along = -dot(n, s - t0) / denominator;
  const R q = s + (end - s) * along - t0;
  // The barycentric coordinates of q = a u + b w, through the normal: the
  // usual form over dot products cancels to noise on long thin triangles
  // and then lets through points far from them.
  const double nn = dot(n, n);
  const double a = dot(cross(q, w), n) / nn, b = dot(cross(u, q), n) / nn;
  if (!(a >= 0 && a <= 1 && b >= 0 && a + b <= 1)) return false;
  t = static_cast<float>(along);
  return true;
}

}  // namespace vxl
