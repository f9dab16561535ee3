// The frame that start-up presents: "Loading..." centred in the built-in
// font, read back inside start-up just before it is presented.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "runtime/startup.h"
#include "gfx2d/font.h"

namespace vxl {
namespace {

constexpr int width = 320, height = 200;

std::vector<uint8_t> readBuffer(GLenum buffer) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  runtime.renderer->syncGlState();
  glReadBuffer(buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // the window's alpha is not part of the picture
  return pixels;
}

std::vector<uint8_t> loadingFrame;

TEST(StartupFrameTest, ShowsLoadingCentredInTheBuiltInFont) {
  runtime.settings.windowWidth = width;
  runtime.settings.windowHeight = height;
  runtime.settings.frameRate = 60;
  runtime.settings.title = "Loading test";
  textFrameDrawnHook = [] { loadingFrame = readBuffer(GL_BACK); };
  ASSERT_TRUE(startUp(true));
  textFrameDrawnHook = nullptr;
  ASSERT_FALSE(loadingFrame.empty()) << "start-up drew no \"Loading...\"";

  // The same text drawn by hand with the built-in font: ten 8 x 8 glyphs,
  // so 80 x 8 pixels centred on the 320 x 200 screen.
  loadBuiltInFont(31);
  glClear(GL_COLOR_BUFFER_BIT);
  printText(31, "Loading...", (width - 80) / 2, (height - 8) / 2, 0);
  const std::vector<uint8_t> expected = readBuffer(GL_BACK);
  bool white = false;
  for (size_t i = 0; i < expected.size(); i += 4) white |= expected[i] == 255 && expected[i + 1] == 255;
  EXPECT_TRUE(white) << "the text is visible";
  EXPECT_EQ(loadingFrame, expected);
  EXPECT_EQ(runtime.currentFont, 0);
}

}  // namespace
}  // namespace vxl
