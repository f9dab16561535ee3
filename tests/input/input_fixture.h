#pragma once
// A shown, focused window and an input object initialised for it. Input is
// fed through the platform layer's injection, the same path real events take.

#include <gtest/gtest.h>

#include "input/input_devices.h"
#include "platform/input_events.h"
#include "platform/clock.h"
#include "platform/input_injection.h"
#include "platform/video.h"

namespace vxl::testing {

class InputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(platform::initialiseVideo());
    window_ = platform::createWindow(320, 240, 0);
    ASSERT_NE(window_, nullptr);
    platform::showWindow(window_);
    platform::raiseWindow(window_);
    for (int i = 0; i < 200 && !platform::isActiveWindow(window_); ++i) {
      platform::pumpInputEvents();
      platform::sleepMilliseconds(5);
    }
  }
  static void TearDownTestSuite() {
    platform::destroyWindow(window_);
    window_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(platform::isActiveWindow(window_)) << "the test window has no keyboard focus";
    ASSERT_TRUE(input_.initialise(window_, false));
  }

  void key(int code, bool down) { platform::injectKey(window_, code, down); }
  void press(int code) { key(code, true); }
  void release(int code) { key(code, false); }
  void move(int x, int y, int dx, int dy) { platform::injectMouseMotion(window_, x, y, dx, dy); }

  static inline void* window_ = nullptr;
  InputDevices input_;
};

}  // namespace vxl::testing
