// Line input, typed through the platform layer's key injection while the
// command runs its frames.

#include <GL/gl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <vxl/core.h>
#include <vxl/gfx2d.h>

#include "core/runtime_state.h"
#include "gfx2d/drawing_state.h"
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
constexpr int idle = 0;  // in a key list: no key for a while
using test::screenHeight;
using test::screenWidth;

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
    // The first frames of a kind are slow while the software renderer
    // prepares them; they would swallow the first keys typed.
    renderer.sprites.grabScreenTiles(3, screenWidth, screenHeight);
    drawTileSet(3);
    printText(0, "warm-up", 10, 10, 0);
    presentFrame();
    renderer.sprites.clearTileSet(3);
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
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        platform::injectKey(window, code, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
      };
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the command's first frame
      for (int code : keys) {
        if (code == idle) {
          std::this_thread::sleep_for(std::chrono::milliseconds(800));
        } else {
          stroke(code);
        }
      }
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

// What the frames of line input showed of "a" typed at (10, 10), read back
// just before each frame is presented.
struct EchoedFrames {
  bool withCursor = false;
  bool withoutCursor = false;
} echoed;

bool anyWhite(int left, int top, int w, int h) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(left, screenHeight - top - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  for (size_t i = 0; i < pixels.size(); i += 4)
    if (pixels[i] == 255 && pixels[i + 1] == 255 && pixels[i + 2] == 255) return true;
  return false;
}

TEST_F(LineInputTest, EchoesTheLineWithABlinkingCursor) {
  textFrameDrawnHook = [] {
    if (!anyWhite(10, 10, 8, 8)) return;  // before "a" arrives
    (anyWhite(18, 10, 8, 8) ? echoed.withCursor : echoed.withoutCursor) = true;
  };
  TextValue text;
  typeWhile({30, idle}, [&] { inputText(text, 10, 10); });
  textFrameDrawnHook = nullptr;
  EXPECT_STREQ(text.c_str(), "a");
  EXPECT_TRUE(echoed.withCursor);
  EXPECT_TRUE(echoed.withoutCursor);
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
