/*
 * These tests check the InputDevices joystick layer directly against a virtual pad: enumeration
 * and naming, the raw axis, button and hat values in JoystickStateRecord, and reads and force
 * calls on indices with no device. SetUp starts the joystick subsystem and attaches the pad before
 * InputTest::SetUp initialises input, so initialisation sees the pad. TearDown detaches the pad
 * and stops the subsystem.
 */
#include <gtest/gtest.h>

#include <string>

#include "input_fixture.h"
#include "platform/input_joysticks.h"

namespace vxl::testing {
namespace {

class JoystickTest : public InputTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::startJoysticks());
    // The tests set axes 0 to 7, buttons 0 and 11 and hat 0 on this pad.
    pad_ = platform::attachVirtualJoystick("Vexlang Test Pad", 8, 12, 1);
    ASSERT_GE(pad_, 0);
    InputTest::SetUp();
  }
  void TearDown() override {
    platform::detachVirtualJoystick(pad_);
    platform::stopJoysticks();
  }
  int pad_ = -1;
};

TEST_F(JoystickTest, VirtualPadIsFoundAndNamed) {
  ASSERT_EQ(input_.joystickCount(), 1);
  EXPECT_EQ(std::string(input_.joystickName(0)).rfind("Vexlang Test Pad, ", 0), 0u)
      << input_.joystickName(0);
  // Indices without a pad, on either side, give an empty string rather than null.
  EXPECT_STREQ(input_.joystickName(1), "");
  EXPECT_STREQ(input_.joystickName(-1), "");
}

TEST_F(JoystickTest, AxesButtonsAndHatReachTheState) {
  const int16_t axes[8] = {-32768, 32767, 1000, -1000, 16384, -16384, 7, -7};
  for (int i = 0; i < 8; ++i) platform::setVirtualJoystickAxis(pad_, i, axes[i]);
  platform::setVirtualJoystickButton(pad_, 0, true);
  platform::setVirtualJoystickButton(pad_, 11, true);
  platform::setVirtualJoystickHat(pad_, 0, 9000);

  // Raw values pass through unscaled. Six axes fill x to rz and the last two fill the sliders, and
  // a pressed button reads 0x80.
  JoystickStateRecord state = input_.readJoystick(0);
  EXPECT_EQ(state.x, -32768);
  EXPECT_EQ(state.y, 32767);
  EXPECT_EQ(state.z, 1000);
  EXPECT_EQ(state.rx, -1000);
  EXPECT_EQ(state.ry, 16384);
  EXPECT_EQ(state.rz, -16384);
  EXPECT_EQ(state.sliders[0], 7);
  EXPECT_EQ(state.sliders[1], -7);
  EXPECT_EQ(state.buttons[0], 0x80);
  EXPECT_EQ(state.buttons[1], 0);
  EXPECT_EQ(state.buttons[11], 0x80);
  EXPECT_EQ(state.pointOfView[0], 9000u);
  EXPECT_EQ(state.pointOfView[1], 0xFFFFFFFFu) << "a hat the pad lacks is centred";

  struct Hat { int32_t set; uint32_t read; };
  // A hat set to -1 reads back as the centred value 0xFFFFFFFF; the other positions read back
  // unchanged.
  for (Hat hat : {Hat{0, 0}, Hat{13500, 13500}, Hat{27000, 27000}, Hat{-1, 0xFFFFFFFFu}}) {
    platform::setVirtualJoystickHat(pad_, 0, hat.set);
    EXPECT_EQ(input_.readJoystick(0).pointOfView[0], hat.read) << hat.set;
  }
}

TEST_F(JoystickTest, IndexWithoutDeviceReadsAsRestingAndForceIsHarmless) {
  // None of these indices has a device. A missing device must read as centred, because a hat value
  // of 0 would be a direction.
  for (int index : {-1, 1, 9, 10}) {
    JoystickStateRecord state = input_.readJoystick(index);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.pointOfView[0], 0xFFFFFFFFu) << "no device must not read as hat up";
    input_.joystickForce(index, 100, 1, 1);
  }
  input_.joystickForce(0, 100, 0.5, -2);  // the pad has no force feedback
}

}  // namespace
}  // namespace vxl::testing
