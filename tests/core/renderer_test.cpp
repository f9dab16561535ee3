// The window and GL context of the renderer, proved with pixels read back.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/renderer.h"
#include "platform/video.h"

namespace {

namespace fs = std::filesystem;

// Suite fixture with one scratch folder shared by every test and TMPDIR pointed at it, so the
// ErrorLog.txt that log() reads is looked for where the renderer's temporary folder now is. The
// folder is not cleared between tests, so a test of the log also sees lines written by earlier
// tests of the suite.
class RendererTest : public ::testing::Test {
 protected:
  // temp_directory_path() is read before TMPDIR is changed, so the folder lies in the real
  // temporary directory. remove_all first clears whatever an earlier aborted run left there.
  static void SetUpTestSuite() {
    const char* previous = std::getenv("TMPDIR");
    // An unset TMPDIR is stored as empty, and TearDownTestSuite treats empty as unset, so a TMPDIR
    // that was set but empty comes back unset.
    previousTmpdir = previous ? previous : "";
    folder = fs::temp_directory_path() / "vxl-core-renderer";
    fs::remove_all(folder);
    fs::create_directories(folder);
    setenv("TMPDIR", folder.c_str(), 1);
  }
  static void TearDownTestSuite() {
    fs::remove_all(folder);
    if (previousTmpdir.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", previousTmpdir.c_str(), 1);
  }

  // Returns the renderer even when openWindow fails, because EXPECT_TRUE only records the failure.
  // The 60 passed here is the rate the first test's frameInterval check divides 1000 by.
  std::unique_ptr<vxl::OpenGLDodureda> open(int width, int height, int samples = 0) {
    auto renderer = std::make_unique<vxl::OpenGLDodureda>();
    EXPECT_TRUE(renderer->openWindow(width, height, 0, 60, samples));
    return renderer;
  }

  // Reads the whole log in binary so the \r\n line ends the tests search for are kept; a missing
  // log gives an empty string.
  static std::string log() {
    std::ifstream in(folder / "ErrorLog.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Static inline members, because both the static suite hooks and log() use them.
  static inline fs::path folder;
  static inline std::string previousTmpdir;
};

// The back buffer as rows from the top, one RGB triple per pixel.
struct Frame {
  int width, height;
  std::vector<unsigned char> rgb;
  // OpenGL returns rows from the bottom, so screen row y is stored at row height-1-y; with height
  // 120, y = 0 reads row 119. Coordinates are not range checked.
  bool isColour(int x, int y, unsigned char r, unsigned char g, unsigned char b) const {
    const unsigned char* p = &rgb[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
    return p[0] == r && p[1] == g && p[2] == b;
  }
};

Frame readBack(const vxl::OpenGLDodureda& renderer) {
  Frame frame{renderer.screenWidth, renderer.screenHeight, {}};
  frame.rgb.resize(static_cast<size_t>(frame.width) * frame.height * 3);
  // glFinish makes every queued draw land before the read. The back buffer is read because nothing
  // has been swapped yet.
  glFinish();
  glReadBuffer(GL_BACK);
  // With alignment 1, rows are packed at exactly width*3 bytes, the layout isColour indexes. The
  // default of 4 would pad any row whose width*3 is not a multiple of four.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, frame.width, frame.height, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
  return frame;
}

// A filled rectangle in the 2D coordinates of the current projection.
void fillRect(float x, float y, float w, float h, float r, float g, float b) {
  // Texturing is turned off so that a texture left bound, as in the full-screen test, cannot tint
  // the flat colour.
  glDisable(GL_TEXTURE_2D);
  glColor3f(r, g, b);
  glBegin(GL_QUADS);  // counter-clockwise on screen once y points down: front facing
  glVertex2f(x, y);
  glVertex2f(x, y + h);
  glVertex2f(x + w, y + h);
  glVertex2f(x + w, y);
  glEnd();
}

// The smallest rectangle holding every pixel of the colour: {x, y, w, h} from the top left.
std::vector<int> boundsOf(const Frame& frame, unsigned char r, unsigned char g, unsigned char b) {
  // The bounds start inverted: left and top at the far edge, right and bottom at -1. This way the
  // first matching pixel sets all four.
  int left = frame.width, top = frame.height, right = -1, bottom = -1;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      if (frame.isColour(x, y, r, g, b)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  // If right is still -1, no pixel matched, and the result is an empty vector. A single match at
  // (3, 4) gives {3, 4, 1, 1}.
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// Requests a 160 by 120 window. Checks the client area, a context with 24 depth and 8 stencil
// bits, double buffering, the window title, and a frame interval of 1000/60, about 16.67 ms.
TEST_F(RendererTest, OpensTheWindowWithTheRequestedClientAreaAndBuffers) {
  auto renderer = open(160, 120);
  EXPECT_EQ(renderer->screenWidth, 160);
  EXPECT_EQ(renderer->screenHeight, 120);
  EXPECT_TRUE(renderer->contextAlive);
  EXPECT_FALSE(renderer->fullscreenActive);
  EXPECT_NEAR(renderer->frameInterval, 1000.0 / 60, 1e-9);
  int w = 0, h = 0;
  vxl::platform::clientSize(renderer->window, w, h);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);
  GLint depth = 0, stencil = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  EXPECT_EQ(depth, 24);
  EXPECT_EQ(stencil, 8);
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  EXPECT_TRUE(doubleBuffered);
  EXPECT_EQ(vxl::platform::windowTitle(renderer->window), "Vexlang");
}

// A requested size of 0 by 0 makes the renderer take whatever client area the platform gave the
// window.
TEST_F(RendererTest, ZeroSizeAdoptsTheCreatedWindowsSize) {
  auto renderer = open(0, 0);
  int w = 0, h = 0;
  vxl::platform::clientSize(renderer->window, w, h);
  EXPECT_GT(w, 0);
  EXPECT_EQ(renderer->screenWidth, w);
  EXPECT_EQ(renderer->screenHeight, h);
}

// A 10 by 20 red rectangle drawn at (0, 0) must fill exactly the top-left 10 by 20 pixels, and a
// pixel near the bottom must stay cleared to black.
TEST_F(RendererTest, ProjectionPutsTheOriginAtTheTopLeft) {
  auto renderer = open(160, 120);
  glClear(GL_COLOR_BUFFER_BIT);
  fillRect(0, 0, 10, 20, 1, 0, 0);
  Frame frame = readBack(*renderer);
  EXPECT_EQ(boundsOf(frame, 255, 0, 0), (std::vector<int>{0, 0, 10, 20}));
  EXPECT_TRUE(frame.isColour(80, 110, 0, 0, 0));
}

struct ViewportCase {
  int x, y, width, height;
  std::vector<int> expected;  // viewport as stored and as covered on screen
};

class ViewportTest : public RendererTest, public ::testing::WithParamInterface<ViewportCase> {};

// Each case sets a viewport, floods it green and marks its own origin blue. It then checks the
// stored viewport, the blue corner, and the outer bounds of all non-black pixels against the
// expected rectangle in top-left screen coordinates.
TEST_P(ViewportTest, PartialViewportsAreCountedFromTheTop) {
  auto renderer = open(160, 120);
  const ViewportCase& c = GetParam();
  glClear(GL_COLOR_BUFFER_BIT);
  renderer->resetProjection(c.x, c.y, c.width, c.height);
  EXPECT_EQ((std::vector<int>{renderer->viewportX, renderer->viewportY, renderer->viewportWidth,
                              renderer->viewportHeight}),
            c.expected);
  // Far larger than any viewport: the viewport clips it.
  fillRect(-1000, -1000, 3000, 3000, 0, 1, 0);
  // The viewport's own top-left corner is its (0, 0).
  fillRect(0, 0, 2, 3, 0, 0, 1);
  Frame frame = readBack(*renderer);
  // Only checks that some green was drawn; the exact area is checked below over green and blue
  // together.
  EXPECT_EQ(boundsOf(frame, 0, 255, 0).size(), 4u);
  std::vector<int> covered = c.expected;
  EXPECT_EQ(boundsOf(frame, 0, 0, 255), (std::vector<int>{covered[0], covered[1], 2, 3}));
  // Everything green or blue together covers exactly the viewport.
  int left = frame.width, top = frame.height, right = -1, bottom = -1;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      if (!frame.isColour(x, y, 0, 0, 0)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_EQ((std::vector<int>{left, top, right - left + 1, bottom - top + 1}), covered);
}

// The first three cases are kept as given, the third ending exactly at the 160 by 120 corner. A
// width or height of 0 or below falls back to the whole screen, as the last two cases show.
INSTANTIATE_TEST_SUITE_P(Rectangles, ViewportTest,
                         ::testing::Values(ViewportCase{0, 0, 40, 30, {0, 0, 40, 30}},
                                           ViewportCase{20, 10, 40, 30, {20, 10, 40, 30}},
                                           ViewportCase{100, 70, 60, 50, {100, 70, 60, 50}},
                                           ViewportCase{0, 0, 0, 0, {0, 0, 160, 120}},
                                           ViewportCase{0, 0, 50, -1, {0, 0, 160, 120}}));

// Extreme viewports are stored unchanged, not clamped, yet no green reaches the 160 by 120 screen.
// The values streamed after the check name the case that failed.
TEST_F(RendererTest, FarOffViewportsAreKeptAndShowNothing) {
  auto renderer = open(160, 120);
  const std::vector<int> farOff[] = {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
                                     {INT32_MIN, INT32_MIN, 40, 30}};
  for (const std::vector<int>& v : farOff) {
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->resetProjection(v[0], v[1], v[2], v[3]);
    EXPECT_EQ((std::vector<int>{renderer->viewportX, renderer->viewportY, renderer->viewportWidth,
                                renderer->viewportHeight}),
              v);
    fillRect(-1000, -1000, 3000, 3000, 0, 1, 0);
    EXPECT_TRUE(boundsOf(readBack(*renderer), 0, 255, 0).empty()) << v[0] << ", " << v[1];
  }
}

// A resize after a partial viewport must leave the viewport at the origin and at the new screen
// size of 100 by 80.
TEST_F(RendererTest, ResizeResetsTheProjectionToTheNewScreen) {
  auto renderer = open(160, 120);
  renderer->resetProjection(10, 10, 20, 20);
  renderer->resize(100, 80);
  EXPECT_EQ(renderer->viewportWidth, 100);
  EXPECT_EQ(renderer->viewportHeight, 80);
  EXPECT_EQ(renderer->viewportX, 0);
}

// Sets the screen size to the desktop's so that a matching mode should exist. Going full screen
// and back must keep the GL context (the 1 by 1 texture still exists) and the window title, and on
// return the 160 by 120 client area.
TEST_F(RendererTest, FullScreenKeepsTheContextTexturesAndTitle) {
  int desktopWidth = 0, desktopHeight = 0;
  auto renderer = open(160, 120);
  vxl::platform::desktopSize(desktopWidth, desktopHeight);
  vxl::platform::setWindowTitle(renderer->window, "Kept");
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const unsigned char pixel[4] = {1, 2, 3, 4};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);

  // setFullscreen is given its size only through screenWidth and screenHeight, which are set here
  // by hand.
  renderer->screenWidth = desktopWidth;
  renderer->screenHeight = desktopHeight;
  // A display with no mode of its own size skips the test rather than failing it.
  if (!renderer->setFullscreen()) GTEST_SKIP() << "the display offers no mode of its own size";
  EXPECT_TRUE(renderer->fullscreenActive);
  EXPECT_TRUE(glIsTexture(texture));
  EXPECT_EQ(vxl::platform::windowTitle(renderer->window), "Kept");

  renderer->screenWidth = 160;
  renderer->screenHeight = 120;
  EXPECT_TRUE(renderer->setWindowed());
  EXPECT_FALSE(renderer->fullscreenActive);
  EXPECT_TRUE(glIsTexture(texture));
  int w = 0, h = 0;
  vxl::platform::clientSize(renderer->window, w, h);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);
}

// Asks for 123 by 77 full screen. The refusal must leave windowed mode on, write the log line, and
// still size the window's client area to 123 by 77.
TEST_F(RendererTest, RefusedFullScreenModeFallsBackToAWindowAndLogsIt) {
  auto renderer = open(160, 120);
  renderer->screenWidth = 123;  // no display has a mode of this size
  renderer->screenHeight = 77;
  EXPECT_FALSE(renderer->setFullscreen());
  EXPECT_FALSE(renderer->fullscreenActive);
  EXPECT_NE(log().find("No Fullscreen Mode available\r\n"), std::string::npos);
  int w = 0, h = 0;
  vxl::platform::clientSize(renderer->window, w, h);
  EXPECT_EQ(w, 123);
  EXPECT_EQ(h, 77);
}

// Opening, destroying and reopening a renderer must write the software-emulation line only once.
// With a hardware driver the ASSERT stops the test, since the second search would then prove
// nothing.
TEST_F(RendererTest, SoftwareRendererIsReportedOncePerProcess) {
  auto first = open(64, 64);
  first.reset();
  auto second = open(64, 64);
  const std::string text = log();
  const std::string line = "OpenGL Software Emulation\r\n";
  const auto at = text.find(line);
  ASSERT_NE(at, std::string::npos) << "Mesa's software rasteriser is expected here";
  // Searching again from one past the first match finds any second copy.
  EXPECT_EQ(text.find(line, at + 1), std::string::npos);
}

// Asks for eight samples, but the driver may give none, so the sample count is checked only when
// sample buffers exist. Pixel (2, 2) lies well inside the 8 by 8 white square, away from the edges
// that multisampling may blend.
TEST_F(RendererTest, MultisampleRequestGivesAWorkingWindow) {
  auto renderer = open(96, 64, 8);
  ASSERT_NE(renderer->window, nullptr);
  GLint buffers = 0, samples = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
  glGetIntegerv(GL_SAMPLES, &samples);
  if (buffers) {
    EXPECT_GE(samples, 1);
  }
  glClear(GL_COLOR_BUFFER_BIT);
  fillRect(0, 0, 8, 8, 1, 1, 1);
  Frame frame = readBack(*renderer);
  EXPECT_TRUE(frame.isColour(2, 2, 255, 255, 255));
  EXPECT_TRUE(frame.isColour(50, 50, 0, 0, 0));
}

// Once video is initialised, the platform layer must report the screen saver as not allowed.
TEST_F(RendererTest, ScreenSaverStaysOffWhileTheProgramRuns) {
  ASSERT_TRUE(vxl::platform::initialiseVideo());
  EXPECT_FALSE(vxl::platform::screenSaverAllowed());
}

}  // namespace
