// The transform stack's arithmetic, without a window.

#include <gtest/gtest.h>

#include <array>

#include <vxl/gfx3d.h>

#include "gfx3d/engine.h"
#include "values/runtime_error_expect.h"

namespace vxl::test {
namespace {

using Point = std::array<float, 3>;

// Multiplies a column-major 4x4 matrix by p with w = 1, element (row, column) being m[row + 4 *
// column], so m[12..14] is the translation and the fourth row is dropped.
Point apply(const float m[16], Point p) {
  Point out;
  for (int row = 0; row < 3; ++row) out[row] = m[row] * p[0] + m[row + 4] * p[1] + m[row + 8] * p[2] + m[row + 12];
  return out;
}

// Each component must match within 1e-5; a failure names the check and the component index.
void expectNear(Point a, Point b, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 1e-5f) << what << " component " << k;
}

class TransformStack : public ::testing::Test {
 protected:
  // Built from nullptr: only the transform arithmetic is exercised.
  Dodureda3D engine{nullptr};
  // Composes the current level and applies it to p. Composing has effects of its own, which the
  // test at 58 checks.
  Point placed(Point p) { return apply(engine.composeTransform(), p); }
};

// At one level the order is scale, rotations in call order, translation, multiplied matrices, then
// the parent level's composition, as the trace below follows step by step.
TEST_F(TransformStack, ComposesScaleRotationsTranslationMatricesThenParent) {
  engine.move(0, 0, -10);
  engine.rotate(90, 0, 0, 1);
  engine.push();
  engine.move(1, 0, 0);
  engine.scaleBy(2, 1, 1);  // the translation stays
  engine.rotate(90, 0, 0, 1);
  engine.rotate(90, 1, 0, 0);
  // Column-major translation by (0, 5, 0): the 5 sits in element 13.
  const float shiftY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1};
  engine.multiplyMatrix(shiftY);
  // (1, 0, 0) scaled (2, 0, 0), about Z (0, 2, 0), about X (0, 0, 2), moved
  // (1, 0, 2), matrix (1, 5, 2), parent's rotation (-5, 1, 2), moved (-5, 1, -8).
  expectNear(placed({1, 0, 0}), {-5, 1, -8}, "composed");
}

// A move or scaleBy discards rotations still pending on the level. The first rotation would have
// turned (1, 0, 0) into (0, 1, 0) before the move; instead it reaches (4, 0, 0), and after the
// second rotation and scaleBy(1, 1, 1) the earlier move is still kept.
TEST_F(TransformStack, MovementAndScalingDropPendingRotations) {
  engine.rotate(90, 0, 0, 1);
  engine.move(3, 0, 0);
  expectNear(placed({1, 0, 0}), {4, 0, 0}, "move");
  engine.rotate(90, 0, 0, 1);
  engine.scaleBy(1, 1, 1);
  expectNear(placed({1, 0, 0}), {4, 0, 0}, "scale");
}

// The first 45-degree turn is composed by the draw, and the second is added afterwards. Together
// they give a quarter turn, and composing again does not apply either turn twice.
TEST_F(TransformStack, AnOperationAddedAfterComposingAppliesOnce) {
  engine.move(0, 0, -5);
  engine.rotate(45, 0, 0, 1);
  placed({1, 0, 0});  // a draw composes the level here
  engine.rotate(45, 0, 0, 1);
  expectNear(placed({1, 0, 0}), {0, 1, -5}, "two halves of a quarter turn");
  expectNear(placed({1, 0, 0}), {0, 1, -5}, "composing again changes nothing");
}

// The axis length does not matter, as (0, -2, 0) and (0, 0, 3) show. Rotation is right-handed: 90
// degrees about +Y takes (1, 0, 0) to (0, 0, -1).
TEST_F(TransformStack, RotationAxes) {
  const struct {
    Point axis;
    Point expected;  // (1, 0, 0) or (0, 0, 1) turned 90 degrees
    Point from;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}},        // no axis: no rotation
      {{0, 1, 0}, {0, 0, -1}, {1, 0, 0}},
      {{0, -2, 0}, {0, 0, 1}, {1, 0, 0}},       // about -Y
      {{0, 0, 3}, {0, 1, 0}, {1, 0, 0}},
      {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
      {{1, 1, 1}, {0, 1, 0}, {1, 0, 0}},        // a third of a turn about the diagonal... at 120 degrees
  };
  for (const auto& c : cases) {
    engine.resetTransforms();
    // Only the (1, 1, 1) case has both x and y non-zero. It gets 120 degrees, which cycles the
    // axes, so (1, 0, 0) goes to (0, 1, 0).
    const bool diagonal = c.axis[0] != 0 && c.axis[1] != 0;
    engine.rotate(diagonal ? 120 : 90, c.axis[0], c.axis[1], c.axis[2]);
    expectNear(placed(c.from), c.expected, "rotation");
  }
}

TEST_F(TransformStack, PushesStopAtTheSixteenthLevelAndPopAtTheFirstResets) {
  for (int i = 0; i < 20; ++i) {
    engine.move(1, 0, 0);
    engine.push();
  }
  // Twenty pushes stop at level 15, so the levels are counted from 0 and there are sixteen of
  // them.
  EXPECT_EQ(engine.level, 15);
  // 15 levels below moved 1 each, and the 16th moves 1 from them.
  expectNear(placed({0, 0, 0}), {16, 0, 0}, "top level");
  engine.pop();
  EXPECT_EQ(engine.level, 14);
  // Pops past level 0 stay at 0 and reset it to the identity, so even level 0's own move is gone.
  for (int i = 0; i < 20; ++i) engine.pop();
  EXPECT_EQ(engine.level, 0);
  expectNear(placed({2, 3, 4}), {2, 3, 4}, "identity after popping at level 0");
}

TEST_F(TransformStack, PendingOperationsBeyondSixteenAreIgnored) {
  // Sixteen quarter turns make four full turns, so the point comes back to (1, 0, 0).
  for (int i = 0; i < 20; ++i) engine.rotate(90, 0, 0, 1);
  expectNear(placed({1, 0, 0}), {1, 0, 0}, "16 quarter turns");
}

TEST(MatrixHelpers, InverseOfASingularMatrixIsTheIdentity) {
  float zero[16] = {}, out[16];
  // A singular matrix makes invertMatrix return false and still write the identity to out.
  EXPECT_FALSE(invertMatrix(zero, out));
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 0);
  float m[16], inverse[16], product[16];
  // A 30-degree rotation about (1, 2, 3), with m[12] = 4 adding an x translation so the inverse
  // must undo both. Indices with i % 5 == 0 (0, 5, 10 and 15) are the diagonal of the product.
  rotationMatrix(30, 1, 2, 3, m);
  m[12] = 4;
  ASSERT_TRUE(invertMatrix(m, inverse));
  multiplyMatrices(m, inverse, product);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], i % 5 == 0 ? 1 : 0, 1e-5f);
}

}  // namespace
}  // namespace vxl::test

namespace vxl::testing {
namespace {

class MatrixCommand : public RuntimeErrorTest {};

TEST_F(MatrixCommand, FewerThanSixteenNumbersEndTheProgramWithError9) {
  NumberArray fifteen;
  // The array gets 15 elements, one short of the 16 that multiplyMatrix3D needs, so it must end
  // the program with runtime error 9.
  dimension(fifteen, 15, 0, 0, 0);
  VXL_EXPECT_RUNTIME_ERROR(multiplyMatrix3D(fifteen), 9);
}

}  // namespace
}  // namespace vxl::testing
