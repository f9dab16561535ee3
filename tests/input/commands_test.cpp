/*
 * These tests run the program-facing input commands (keys, characters, mouse axes and state,
 * waits, joysticks) against an InputDevices object and a 320x240 OpenGLDodureda renderer that
 * SetUp installs in the global runtime. Input reaches them through the platform's injection calls.
 * TearDown sets both runtime pointers back to null, which the device-less test at the end depends
 * on. JoystickCommandsTest attaches a virtual pad before the base SetUp initialises input, so
 * initialisation finds the pad. The helper later delivers input from a second thread after the
 * command under test has started blocking.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <vxl/input.h>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "input_fixture.h"
#include "platform/input_joysticks.h"

namespace vxl::testing {
namespace {

// The commands work on the runtime's input object and screen size.
class InputCommandsTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // The mouse-state commands clamp to this size, giving at most (319, 239).
    renderer_.screenWidth = 320;
    renderer_.screenHeight = 240;
    runtime.input = &input_;
    runtime.renderer = &renderer_;
  }
  void TearDown() override {
    runtime.input = nullptr;
    runtime.renderer = nullptr;
  }

  // Input that arrives while a command blocks.
  template <typename Feed>
  static std::thread later(Feed feed) {
    // The functor is copied into the thread. The 30 ms sleep lets the caller enter its blocking
    // command first, and the caller must join the thread it gets back.
    return std::thread([feed] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      feed();
    });
  }

  OpenGLDodureda renderer_;
};

TEST_F(InputCommandsTest, KeyStateReadsTheKeyboardItself) {
  press(205);
  // No poll has run, so a 1 shows keyState reads the live key. The 205.9 argument is truncated to
  // 205.
  EXPECT_EQ(keyState(205.9), 1) << "no frame has sampled the key yet";
  release(205);
  EXPECT_EQ(keyState(205), 0);
}

TEST_F(InputCommandsTest, CharacterAsTextAndAnyKey) {
  press(30);
  // A press gives its character once: the second call while the key is still held is empty.
  EXPECT_STREQ(keyCharacter().c_str(), "a");
  EXPECT_TRUE(keyCharacter().empty());
  release(30);
  EXPECT_TRUE(keyCharacter().empty());
  press(48);
  EXPECT_EQ(anyKey(), 1);
  // anyKey also consumes the pending character, so a second call gives 0.
  EXPECT_EQ(anyKey(), 0) << "the character was consumed";
  release(48);
}

TEST_F(InputCommandsTest, MouseAxesOfOneFrame) {
  showPointer(0);
  input_.poll();
  move(0, 0, 7, -4);
  platform::injectMouseWheel(window_, -2);
  platform::injectMouseButton(window_, 1, true);
  const double expected[] = {7, -4, -1, 0, 1, 0, 0};
  // Kind 2 reads the wheel, and a step of -2 reads as -1. The kinds from 3 read buttons from index
  // 0, so button 1 shows at kind 4.
  for (int kind = 0; kind <= 6; ++kind) EXPECT_EQ(mouseAxis(kind), expected[kind]) << kind;
  // A kind out of range gives 0, and a repeated read within the same frame gives the same value.
  EXPECT_EQ(mouseAxis(-1), 0);
  EXPECT_EQ(mouseAxis(0), 7) << "still the same frame";
  platform::injectMouseButton(window_, 1, false);
  showPointer(1);
}

TEST_F(InputCommandsTest, MouseStateIsClampedToTheScreen) {
  showPointer(0);
  EXPECT_FALSE(input_.pointerVisible());
  setMousePosition(310.7, 230);
  input_.poll();
  // The position 310.7, 230 plus a motion of 100, 100 is clamped to the last pixel, 319, 239.
  move(0, 0, 100, 100);
  int32_t x, y, left, right;
  mouseState(x, y, left, right);
  EXPECT_EQ(x, 319);
  EXPECT_EQ(y, 239);
  EXPECT_EQ(left + right, 0);

  // A negative x clamps to 0. The double overload gives the same values, with the pressed left
  // button reading 1.
  setMousePosition(-20, 5);
  platform::injectMouseButton(window_, 0, true);
  double dx, dy, dleft, dright;
  mouseState(dx, dy, dleft, dright);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 5);
  EXPECT_EQ(dleft, 1);
  platform::injectMouseButton(window_, 0, false);
  showPointer(1);
  EXPECT_TRUE(input_.pointerVisible());
}

TEST_F(InputCommandsTest, MouseCountAndSelection) {
  EXPECT_EQ(mouseCount(), 1);
  // With one mouse, selecting 5 reads back as 1 and selecting 0 as 0.
  selectMouse(5);
  EXPECT_EQ(input_.selectedMouse(), 1);
  selectMouse(0);
  EXPECT_EQ(input_.selectedMouse(), 0);
}

TEST_F(InputCommandsTest, WaitForKeyReturnsOnANewCharacter) {
  std::thread feed = later([] { platform::injectKey(window_, 31, true); });
  // waitForKey blocks until the thread's key 31 arrives. The key is still down when it returns,
  // hence the release.
  waitForKey();
  feed.join();
  EXPECT_TRUE(input_.isKeyDown(31));
  release(31);
}

TEST_F(InputCommandsTest, WaitForMouseButtonReturnsAfterTheRelease) {
  std::thread feed = later([] {
    platform::injectMouseButton(window_, 0, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    platform::injectMouseButton(window_, 0, false);
  });
  // The wait outlasts the press and returns only after the release, so the left button then reads
  // 0.
  waitForMouseButton();
  feed.join();
  EXPECT_EQ(input_.readMouse().left, 0);
}

TEST_F(InputCommandsTest, EscapeWhileWaitingEndsTheProgram) {
  // The threadsafe style runs the death test in a freshly started process, which is needed because
  // these tests start threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // The end of the program releases what the runtime owns.
        runtime.input = new InputDevices;
        runtime.input->initialise(window_, false);
        runtime.renderer = nullptr;
        runtime.escapeEnds = true;
        platform::injectKey(window_, kEscapeKey, true);
        waitForKey();
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

class JoystickCommandsTest : public InputCommandsTest {
 protected:
  void SetUp() override {
    // The pad is attached before InputCommandsTest::SetUp so that input initialisation enumerates
    // it. The tests drive axes 0 to 5, button 1 and hat 0.
    ASSERT_TRUE(platform::startJoysticks());
    pad_ = platform::attachVirtualJoystick("Vexlang Test Pad", 6, 4, 1);
    ASSERT_GE(pad_, 0);
    InputCommandsTest::SetUp();
  }
  void TearDown() override {
    // Runs in the reverse order of SetUp.
    InputCommandsTest::TearDown();
    platform::detachVirtualJoystick(pad_);
    platform::stopJoysticks();
  }
  int pad_ = -1;
};

TEST_F(JoystickCommandsTest, AxesAreScaledAndClamped) {
  EXPECT_EQ(joystickCount(), 1);
  // An rfind at position 0 checks that the name starts with the pad's name followed by a comma and
  // space.
  EXPECT_EQ(std::string(joystickName(0).c_str()).rfind("Vexlang Test Pad, ", 0), 0u);
  EXPECT_TRUE(joystickName(1).empty());
  const int16_t raw[6] = {-32768, 32767, 16384, 0, -3277, 100};
  for (int i = 0; i < 6; ++i) platform::setVirtualJoystickAxis(pad_, i, raw[i]);
  // Axes read as raw / 32767 clamped to [-1, 1]. So -32768 gives -1, 16384 gives about 0.5 and
  // -3277 gives about -0.1.
  EXPECT_EQ(joystickX(0), -1);
  EXPECT_EQ(joystickY(0), 1);
  EXPECT_NEAR(joystickZ(0), 0.5, 1e-4);
  EXPECT_EQ(joystickRx(0), 0);
  EXPECT_NEAR(joystickRy(0), -0.1, 1e-4);
  EXPECT_NEAR(joystickRz(0), 100 / 32767.0, 1e-9);
  EXPECT_EQ(joystickX(3), 0) << "an index without a joystick";
}

TEST_F(JoystickCommandsTest, ButtonsAndLegacyState) {
  platform::setVirtualJoystickAxis(pad_, 0, -32768);
  platform::setVirtualJoystickAxis(pad_, 1, 29999);
  platform::setVirtualJoystickButton(pad_, 1, true);
  EXPECT_EQ(joystickButton(0, 0), 0);
  // A pressed button reads 128, and the index 1.9 truncates to 1. The indices 32 and -1 are out of
  // range and read 0.
  EXPECT_EQ(joystickButton(0, 1.9), 128);
  EXPECT_EQ(joystickButton(0, 32), 0);
  EXPECT_EQ(joystickButton(0, -1), 0);
  int32_t x, y, button1, button2;
  // In the legacy state, x reads -1 for a fully left axis while 29999 still reads 0. button1 is
  // pad button 0 and button2 is pad button 1.
  joystickState(x, y, button1, button2);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(button1, 0);
  EXPECT_EQ(button2, 128);
  joystickForce(0, 200, 1, 1);  // no force feedback on this pad: nothing happens
}

TEST_F(JoystickCommandsTest, HatDirections) {
  struct Case { int32_t pointOfView; double vertical, horizontal; };
  // Only 0, 9000, 18000 and 27000 give a direction: 0 is vertical -1 and 18000 is vertical 1, 9000
  // is horizontal 1 and 27000 is horizontal -1. The diagonals and -1 read 0 on both.
  const Case cases[] = {
      {0, -1, 0},     {4500, 0, 0},   {9000, 0, 1},   {13500, 0, 0}, {18000, 1, 0},
      {22500, 0, 0},  {27000, 0, -1}, {31500, 0, 0},  {-1, 0, 0},
  };
  for (const Case& c : cases) {
    platform::setVirtualJoystickHat(pad_, 0, c.pointOfView);
    EXPECT_EQ(joystickHatVertical(0), c.vertical) << c.pointOfView;
    EXPECT_EQ(joystickHatHorizontal(0), c.horizontal) << c.pointOfView;
  }
}

TEST(InputCommandsWithoutDevices, GiveNothing) {
  // There is no fixture here, so runtime.input is null after the earlier tests' TearDown. Every
  // command then gives zero or empty, and both waits return instead of blocking.
  ASSERT_EQ(runtime.input, nullptr);
  EXPECT_EQ(keyState(1), 0);
  EXPECT_TRUE(keyCharacter().empty());
  EXPECT_EQ(mouseAxis(0), 0);
  EXPECT_EQ(joystickCount(), 0);
  EXPECT_TRUE(joystickName(0).empty());
  EXPECT_EQ(joystickHatVertical(0), 0);
  waitForKey();
  waitForMouseButton();
}

}  // namespace
}  // namespace vxl::testing
