// Line input, typed through the platform layer's key injection while the
// command runs its frames.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <vxl/gfx2d.h>

#include "core/runtime_state.h"
#include "gfx2d/font.h"
#include "gfx2d/render_fixture.h"
#include "input/input_devices.h"
#include "platform/clock.h"
#include "platform/input_events.h"
#include "platform/input_injection.h"
#include "platform/video.h"

namespace vxl {
namespace {

constexpr int backspaceKey = 14;

class LineInputTest : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    void* window = renderer.window;
    platform::showWindow(window);
    platform::raiseWindow(window);
    for (int i = 0; i < 200 && !platform::isActiveWindow(window); ++i) {
      platform::pumpInputEvents();
      platform::sleepMilliseconds(5);
    }
    ASSERT_TRUE(platform::isActiveWindow(window)) << "the test window has no keyboard focus";
    input_ = std::make_unique<InputDevices>();
    ASSERT_TRUE(input_->initialise(window, false));
    runtime.input = input_.get();
    loadBuiltInFont(0);
  }
  void TearDown() override {
    runtime.input = nullptr;
    input_.reset();
    RenderTest::TearDown();
  }

  // Runs `command` while another thread types `keys` and then Enter, each
  // key held long enough for a frame to see it. Should Enter go unseen, it
  // is pressed again; should the command still not return, the test program
  // ends with a failure instead of hanging.
  void typeWhile(const std::vector<int>& keys, const std::function<void()>& command) {
    std::atomic<bool> done = false;
    void* window = renderer.window;
    std::thread typist([&done, keys, window] {
      auto stroke = [window](int code) {
        platform::injectKey(window, code, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        platform::injectKey(window, code, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
      };
      for (int code : keys) stroke(code);
      for (int i = 0; !done; ++i) {
        if (i == 600) {
          std::fprintf(stderr, "line input never saw Enter: has the window lost the keyboard focus?\n");
          std::_Exit(1);
        }
        if (i % 10 == 0) stroke(kEnterKey);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
      }
    });
    command();
    done = true;
    typist.join();
  }

  std::unique_ptr<InputDevices> input_;
};

TEST_F(LineInputTest, TypedCharactersAreAppendedAndBackspaceRemovesOne) {
  struct Case {
    const char* start;
    std::vector<int> keys;
    const char* result;
  };
  const Case cases[] = {
      {"", {30, 48, backspaceKey, 46}, "ac"},        // a b Backspace c
      {"x", {backspaceKey, backspaceKey, 32}, "d"},  // Backspace on empty text does nothing
  };
  for (const Case& c : cases) {
    TextValue text = c.start;
    typeWhile(c.keys, [&] { inputText(text, 10, 10); });
    EXPECT_STREQ(text.c_str(), c.result) << "starting from \"" << c.start << "\"";
    EXPECT_EQ(renderer.sprites.tileSet(3).columns, 0) << "the grabbed screen is released";
  }
}

TEST_F(LineInputTest, NumbersAreReadFromTheTypedLine) {
  double integer = 0, number = 0;
  typeWhile({5, 3}, [&] { integer = inputInteger(10, 10); });  // "42"
  EXPECT_EQ(integer, 42);
  typeWhile({12, 3, 52, 6}, [&] { number = inputNumber(10, 10); });  // "-2.5"
  EXPECT_EQ(number, -2.5);
}

}  // namespace
}  // namespace vxl
