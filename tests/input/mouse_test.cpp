/*
 * Tests mouse input through the InputTest fixture, where poll() marks a frame boundary, move()
 * injects a cursor position plus relative motion, and readMouse() returns a MouseStateRecord. With
 * the pointer shown, the reported position follows the cursor, and deltas are fixed once per
 * frame. With the pointer hidden by applyPointerMode(true), relative motion piles up onto a
 * position the program sets, and clampMousePosition keeps it inside the window. The wheel reports
 * only its sign, and buttons reflect their state at each read.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "input_fixture.h"

namespace vxl::testing {
namespace {

using MouseTest = InputTest;

TEST_F(MouseTest, ShownPointerFollowsTheCursorAndConsumesMovementOncePerFrame) {
  // The first poll and read clear whatever the fixture starts with, so later deltas are measured
  // from a known frame.
  input_.poll();
  input_.readMouse();
  move(50, 60, 0, 0);
  input_.poll();
  move(70, 65, 20, 5);
  MouseStateRecord first = input_.readMouse();
  EXPECT_EQ(input_.mouseX(), 70);
  EXPECT_EQ(input_.mouseY(), 65);

  // Movement that arrives after a poll is not seen until the next poll, so the second read must
  // repeat the first read's deltas and position.
  move(90, 90, 20, 25);  // arrives within the same frame
  MouseStateRecord second = input_.readMouse();
  EXPECT_EQ(second.deltaX, first.deltaX);
  EXPECT_EQ(second.deltaY, first.deltaY);
  EXPECT_EQ(input_.mouseX(), 70);

  input_.poll();
  MouseStateRecord next = input_.readMouse();
  // After the poll, the frame's deltas are 20 and 25 and the position becomes 90.
  EXPECT_EQ(next.deltaX, 20);
  EXPECT_EQ(next.deltaY, 25);
  EXPECT_EQ(input_.mouseX(), 90);

  input_.poll();
  MouseStateRecord still = input_.readMouse();
  // With no movement since the last poll, both deltas are zero.
  EXPECT_EQ(still.deltaX, 0);
  EXPECT_EQ(still.deltaY, 0);

  // A position set at the far ends of the range: the delta keeps the low 16
  // bits of the difference (90 - (-2^31) and 90 - (2^31 - 1)).
  input_.setMousePosition(INT32_MIN, INT32_MAX);
  input_.poll();
  MouseStateRecord far = input_.readMouse();
  EXPECT_EQ(far.deltaX, 90);
  EXPECT_EQ(far.deltaY, 91);
  // After the poll the position follows the cursor again, undoing the far-off set position.
  EXPECT_EQ(input_.mouseX(), 90);
}

TEST_F(MouseTest, HiddenPointerAddsRelativeMovementToTheProgramPosition) {
  input_.applyPointerMode(true);
  EXPECT_FALSE(input_.pointerVisible());
  input_.setMousePosition(100, 100);
  input_.poll();
  move(0, 0, 5, -3);
  move(0, 0, 5, -3);
  // Both moves count within one frame: (5, -3) twice gives (10, -6), and 100 + 10 = 110, 100 - 6 =
  // 94.
  MouseStateRecord record = input_.readMouse();
  EXPECT_EQ(record.deltaX, 10);
  EXPECT_EQ(record.deltaY, -6);
  EXPECT_EQ(input_.mouseX(), 110);
  EXPECT_EQ(input_.mouseY(), 94);
  EXPECT_EQ(input_.readMouse().deltaX, 10) << "a second read in the frame repeats the deltas";
  EXPECT_EQ(input_.mouseX(), 110) << "and does not move the position again";

  input_.applyPointerMode(false);
  EXPECT_TRUE(input_.pointerVisible());
}

TEST_F(MouseTest, PositionDrivenBeyondTheWindowIsClampedToItsLastPixel) {
  input_.applyPointerMode(true);
  input_.setMousePosition(300, 10);
  input_.poll();
  move(0, 0, 500, -400);
  input_.readMouse();
  // 300 + 500 = 800 clamps to 319, and 10 - 400 = -390 clamps to 0, so the limit is width - 1 and
  // height - 1.
  input_.clampMousePosition(320, 240);
  EXPECT_EQ(input_.mouseX(), 319);
  EXPECT_EQ(input_.mouseY(), 0);
  input_.setMousePosition(-5, 1000);
  // The low ends clamp to 0 as well: -5 becomes 0 and 1000 becomes 239.
  input_.clampMousePosition(320, 240);
  EXPECT_EQ(input_.mouseX(), 0);
  EXPECT_EQ(input_.mouseY(), 239);
  input_.applyPointerMode(false);
}

TEST_F(MouseTest, WheelGivesTheDirectionOnlyAndButtonsAreCurrent) {
  struct Case { int steps; int wheel; };
  // Three steps still give 1: only the direction of the scroll is reported.
  for (Case c : {Case{3, 1}, Case{-1, -1}, Case{0, 0}}) {
    input_.poll();
    // The zero case injects nothing, so it checks that a frame without scrolling reads 0.
    if (c.steps != 0) platform::injectMouseWheel(window_, c.steps);
    EXPECT_EQ(input_.readMouse().wheel, c.wheel) << c.steps;
  }

  // Buttons 0, 1 and 2 map to left, right and middle, and each read must show exactly the one
  // button pressed.
  for (int button = 0; button < 3; ++button) {
    platform::injectMouseButton(window_, button, true);
    MouseStateRecord down = input_.readMouse();  // no poll: buttons are read anyway
    EXPECT_EQ(down.left, button == 0 ? 1 : 0);
    EXPECT_EQ(down.right, button == 1 ? 1 : 0);
    EXPECT_EQ(down.middle, button == 2 ? 1 : 0);
    platform::injectMouseButton(window_, button, false);
    MouseStateRecord up = input_.readMouse();
    EXPECT_EQ(up.left + up.right + up.middle, 0);
  }
}

}  // namespace
}  // namespace vxl::testing
