// The per-object transform stack and the matrix arithmetic it needs.

#include <algorithm>
#include <cmath>

#include "gfx3d/engine.h"

namespace vxl {

void identityMatrix(float m[16]) {
  std::fill(m, m + 16, 0.0f);
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Multiplies column-major matrices, with element (row, column) at row + 4 * column, so out = a *
// b. out is written while a and b are still being read, so it must not be either of them;
// composeTransform multiplies into a separate product buffer for this reason.
void multiplyMatrices(const float a[16], const float b[16], float out[16]) {
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[row + 4 * k] * b[k + 4 * column];
      out[row + 4 * column] = sum;
    }
}

// Builds a rotation of `angle` degrees (the constant is pi / 180) about the axis (x, y, z). It
// returns false, leaving out as identity, when the axis is too short to normalise.
bool rotationMatrix(float angle, float x, float y, float z, float out[16]) {
  identityMatrix(out);
  const float radians = angle * 0.017453292f;
  const float c = std::cos(radians), s = std::sin(radians);
  // An axis with one non-zero component takes the exact path below, and its sign decides the
  // direction of turn. For example, z = -3 turns the same as z = -1, which is opposite to z = 1.
  const int nonZero = (x != 0) + (y != 0) + (z != 0);
  if (nonZero == 1) {
    // Exactly about one axis: no normalisation error creeps in.
    const float sign = (x + y + z) > 0 ? 1.0f : -1.0f;
    // first and second are the two coordinates of the plane being turned: (1, 2) for x, (2, 0) for
    // y, (0, 1) for z. For z at 90 degrees, out[1] = 1 and out[4] = -1, so the x direction maps
    // onto y.
    int first = 0, second = 0;
    if (x != 0) first = 1, second = 2;
    if (y != 0) first = 2, second = 0;
    if (z != 0) first = 0, second = 1;
    out[first + 4 * first] = c;
    out[second + 4 * second] = c;
    out[second + 4 * first] = sign * s;
    out[first + 4 * second] = -sign * s;
    return true;
  }
  // Any other axis is normalised first; below 0.0001 in length the rotation is refused rather than
  // divided by nearly zero.
  const float length = std::sqrt(x * x + y * y + z * z);
  if (length < 0.0001f) return false;
  x /= length, y /= length, z /= length;
  const float t = 1 - c;
  // The general axis-angle formula, written column by column; the fourth row and column keep their
  // identity values.
  out[0] = x * x * t + c;
  out[1] = y * x * t + z * s;
  out[2] = x * z * t - y * s;
  out[4] = x * y * t - z * s;
  out[5] = y * y * t + c;
  out[6] = y * z * t + x * s;
  out[8] = x * z * t + y * s;
  out[9] = y * z * t - x * s;
  out[10] = z * z * t + c;
  return true;
}

// Inverts by cofactors in double: inv holds the adjugate, and dividing it by the determinant gives
// the inverse.
bool invertMatrix(const float m[16], float out[16]) {
  double inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // The determinant is expanded along the first row, reusing the cofactors already computed.
  const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // A singular or overflowed matrix yields identity and false, so callers always receive a usable
  // matrix.
  if (det == 0 || !std::isfinite(det)) {
    identityMatrix(out);
    return false;
  }
  for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(inv[i] / det);
  return true;
}

// Sets a level to no pending transforms: scale 1, translation 0, and base taken from the parent's
// composed matrix or identity. With nothing pending, matrix equals base and can be marked composed
// at once.
void Dodureda3D::resetLevel(TransformLevel& l, const float* parent) {
  l.matrixCount = 0;
  l.rotationCount = 0;
  std::fill(l.scale, l.scale + 3, 1.0f);
  std::fill(l.translation, l.translation + 3, 0.0f);
  if (parent) {
    std::copy(parent, parent + 16, l.base);
  } else {
    identityMatrix(l.base);
  }
  std::copy(l.base, l.base + 16, l.matrix);
  l.composed = 1;
}

void Dodureda3D::resetTransforms() {
  level = 0;
  resetLevel(levels[0], nullptr);
}

namespace {

// What movement and scaling start from: the parent's matrix, pending
// rotations and matrices dropped.
void restartFromParent(TransformLevel& l, const float* parent) {
  // Clears composed so the next composeTransform rebuilds. Translation and scale are kept, so move
  // keeps an earlier scale and scaleBy keeps an earlier translation.
  if (parent) {
    std::copy(parent, parent + 16, l.base);
  } else {
    identityMatrix(l.base);
  }
  std::copy(l.base, l.base + 16, l.matrix);
  l.rotationCount = 0;
  l.matrixCount = 0;
  l.composed = 0;
}

}  // namespace

void Dodureda3D::move(float x, float y, float z) {
  TransformLevel& l = levels[level];
  // Replaces rather than adds to the translation, and drops the rotations and matrices queued at
  // this level.
  restartFromParent(l, level > 0 ? levels[level - 1].matrix : nullptr);
  l.translation[0] = x, l.translation[1] = y, l.translation[2] = z;
}

void Dodureda3D::scaleBy(float x, float y, float z) {
  TransformLevel& l = levels[level];
  restartFromParent(l, level > 0 ? levels[level - 1].matrix : nullptr);
  l.scale[0] = x, l.scale[1] = y, l.scale[2] = z;
}

// Queues the rotation. Past pendingLimit it is dropped, but composed is still cleared, so the
// level is recomposed anyway.
void Dodureda3D::rotate(float angle, float x, float y, float z) {
  TransformLevel& l = levels[level];
  l.composed = 0;
  if (l.rotationCount >= pendingLimit) return;
  float* entry = l.rotations[l.rotationCount++];
  entry[0] = angle, entry[1] = x, entry[2] = y, entry[3] = z;
}

void Dodureda3D::multiplyMatrix(const float columnMajor[16]) {
  TransformLevel& l = levels[level];
  l.composed = 0;
  if (l.matrixCount >= pendingLimit) return;
  std::copy(columnMajor, columnMajor + 16, l.matrices[l.matrixCount++]);
}

// Builds base * matrices * translation * rotations * scale, with the rotations applied in reverse
// queue order. A point is therefore scaled, then turned by the first queued rotation, then by the
// later ones, then moved. The result is cached in l.matrix until something clears composed.
const float* Dodureda3D::composeTransform() {
  TransformLevel& l = levels[level];
  if (l.composed) return l.matrix;
  float m[16], product[16];
  std::copy(l.base, l.base + 16, m);
  auto apply = [&](const float b[16]) {
    multiplyMatrices(m, b, product);
    std::copy(product, product + 16, m);
  };
  for (int32_t i = 0; i < l.matrixCount; ++i) apply(l.matrices[i]);
  // An all-zero translation, and a scale of exactly 1 below, are skipped as identity
  // multiplications.
  if (l.translation[0] != 0 || l.translation[1] != 0 || l.translation[2] != 0) {
    float t[16];
    identityMatrix(t);
    t[12] = l.translation[0], t[13] = l.translation[1], t[14] = l.translation[2];
    apply(t);
  }
  for (int32_t i = l.rotationCount - 1; i >= 0; --i) {
    float r[16];
    const float* e = l.rotations[i];
    // A rotation with a zero-length axis contributes nothing.
    if (rotationMatrix(e[0], e[1], e[2], e[3], r)) apply(r);
  }
  if (l.scale[0] != 1 || l.scale[1] != 1 || l.scale[2] != 1) {
    float s[16];
    identityMatrix(s);
    s[0] = l.scale[0], s[5] = l.scale[1], s[10] = l.scale[2];
    apply(s);
  }
  std::copy(m, m + 16, l.matrix);
  l.composed = 1;
  return l.matrix;
}

void Dodureda3D::push() {
  // Composes first so the new level starts from the current full transform. At the top level the
  // compose still happens, but level stays where it is.
  const float* composed = composeTransform();
  // The stack holds 16 levels; a push beyond them keeps the 16th current.
  if (level + 1 >= transformLevelCount) return;
  ++level;
  resetLevel(levels[level], composed);
}

// Popping at the root has nowhere to go, so the root is reset to identity instead.
void Dodureda3D::pop() {
  if (level > 0) {
    --level;
    return;
  }
  resetLevel(levels[0], nullptr);
}

}  // namespace vxl
