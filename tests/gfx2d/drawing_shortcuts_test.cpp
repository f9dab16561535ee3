// The drawing shortcuts (GL state cache, quad batching, nearest sampling of
// quads placed texel per pixel) must not change a single pixel: every scene
// is drawn with them and without them and the two pictures compared whole.

#include <GL/gl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <vxl/core.h>
#include <vxl/gfx2d.h>

#include "gfx2d/drawing_state.h"
#include "gfx2d/font.h"
#include "gfx2d/render_fixture.h"
#include "gfx2d/window_capture.h"
#include "platform/video.h"

namespace vxl {
namespace {

using Colour = std::array<uint8_t, 3>;

constexpr int stripSlot = 1, quadrantSlot = 2, wideSlot = 3;
constexpr int letterFont = 2;
// The three picture slots, the font slot and the key colour below are all filled in SetUp. W and H
// are the screen size, so random positions reach the right and bottom edges.
constexpr int W = test::screenWidth, H = test::screenHeight;
constexpr Colour keyColour{255, 0, 128};

// The same pseudo-random numbers for both drawings of a scene.
class Numbers {
 public:
  // Steps a linear congruential generator, which wraps modulo 2^32 because state_ is unsigned. It
  // returns the bits from 16 up, reduced modulo n, so the result is 0..n-1 and n must be positive.
  int below(int n) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 16) % static_cast<uint32_t>(n));
  }
  // Both ends are included. For example, between(-12, W) calls below(W + 13) and so yields -12 up
  // to W.
  int between(int low, int high) { return low + below(high - low + 1); }

 private:
  // Every Numbers starts from this fixed seed. drawScene makes a new one for each drawing, so the
  // fast and the reference pass call the drawing commands with identical arguments.
  uint32_t state_ = 12345u;
};

// Frame numbers 0..19 cover the 10 x 2 frames of the strip. Positions start at -12 and -13 so that
// the 13 x 14 frames can hang off the left and top edges by all but one column or row.
void manyFrames(Numbers& n, int count) {
  for (int i = 0; i < count; ++i) drawAnimationFrame(stripSlot, n.below(20), n.between(-12, W), n.between(-13, H));
}

void alphaModes(Numbers& n) {
  // Mixes opaque (0), negative, positive and above-one modes. Each change falls between runs of 40
  // frames, so a batch drawn with the wrong mode shows up as differing pixels.
  const double modes[] = {0, -0.5, 0.7, -1, 2, -0.25, 0.3};
  for (double mode : modes) {
    setAlphaMode(mode);
    manyFrames(n, 40);
    drawSprite(quadrantSlot, n.between(0, W), n.between(0, H));
  }
}

void stretchedAndMirrored(Numbers& n) {
  for (int i = 0; i < 60; ++i) {
    // Sizes may be zero or negative; negative sizes mirror the sprite, as drawing_test.cpp shows.
    const int w = n.between(-30, 30), h = n.between(-30, 30);
    stretchSprite(i % 2 ? quadrantSlot : wideSlot, n.between(0, W), n.between(0, H), w, h);
    // Zoom factors run from -3.0 to 3.0 in tenths, including zero and negative factors.
    zoomSprite(stripSlot, n.between(0, W), n.between(0, H), n.between(-30, 30) / 10.0, n.between(-30, 30) / 10.0);
    stretchAnimationFrame(stripSlot, n.below(20), n.between(0, W), n.between(0, H), n.between(-5, 40),
                          n.between(-5, 40));
    drawAnimationFrame(stripSlot, n.below(20), n.between(0, W), n.between(0, H));
  }
}

void rotated(Numbers& n) {
  for (int i = 0; i < 60; ++i) {
    // Scaling by 1.7 gives angles that are not whole degrees, from -612 to 612.
    rotateSprite(wideSlot, n.between(0, W), n.between(0, H), n.between(-360, 360) * 1.7);
    rotateZoomSprite(quadrantSlot, n.between(0, W), n.between(0, H), n.between(0, 360), n.between(1, 40) / 8.0);
    rotateZoomAnimationFrame(stripSlot, n.below(20), n.between(0, W), n.between(0, H), n.between(0, 3600) / 10.0,
                             n.between(1, 30) / 10.0);
    drawSprite(quadrantSlot, n.between(0, W), n.between(0, H));
  }
}

void polygonsAmongSprites(Numbers& n) {
  for (int i = 0; i < 20; ++i) {
    manyFrames(n, 10);
    // Every third polygon is untextured. The others use the strip, whose texture positions
    // (0..130, 0..28) are given in picture pixels and span the whole strip.
    startPolygon(i % 3 == 0 ? -1 : stripSlot);
    const int x = n.between(0, W), y = n.between(0, H);
    polygonVertex(x, y, 0, 0, 0x0000FF);
    // Every fourth polygon gives this vertex 0x8000FF, which is rgb(255, 0, 128), the transparent
    // key colour.
    polygonVertex(x + n.between(-10, 40), y + n.between(10, 40), 0, 28, i % 4 == 0 ? 0x8000FF : 0x00FF00);
    polygonVertex(x + n.between(20, 50), y + n.between(-10, 20), 130, 28, 0xFF0000);
    polygonVertex(x + n.between(10, 30), y - n.between(5, 20), 130, 0, 0xFFFFFF);
    endPolygon();
    if (i % 5 == 0) endPolygon();  // drawn twice
  }
}

void primitivesAmongSprites(Numbers& n) {
  // One blended mode holds for all thirty rounds, so the rectangles, lines and pixels mix with the
  // batched frames.
  setAlphaMode(-0.6);
  for (int i = 0; i < 30; ++i) {
    manyFrames(n, 8);
    // Rectangle sizes can be negative or zero in either direction.
    drawRectangle(n.between(0, W), n.between(0, H), n.between(-20, 20), n.between(-20, 20), 0x30A0F0);
    drawLine(n.between(0, W), n.between(0, H), n.between(0, W), n.between(0, H), i % 3 ? 0x2050FF : 0x8000FF);
    setPixel(n.between(0, W), n.between(0, H), 0xFFFFFF);
    drawSprite(wideSlot, n.between(0, W), n.between(0, H));
  }
}

void textAmongSprites(Numbers& n) {
  for (int i = 0; i < 20; ++i) {
    manyFrames(n, 5);
    // The fractional offsets (+0.4, -0.5) test text placed between whole pixels. The first text
    // may also start left of the screen.
    printText(0, "Vexlang 0123 !?", n.between(-20, W) + 0.4, n.between(0, H), 0);
    printText(letterFont, "abc", n.between(0, W), n.between(0, H) - 0.5, 0);
    // Every fourth round switches to a blended (-0.5) or additive (0.5) mode while text and frames
    // keep coming.
    if (i % 4 == 0) setAlphaMode(i % 8 ? -0.5 : 0.5);
  }
}

void smoothingSwitched(Numbers& n) {
  for (int i = 0; i < 30; ++i) {
    // Smoothing is off in every third round. This switches between nearest and linear sampling
    // between batches, which the texel-per-pixel nearest shortcut must not blur.
    setSmoothing(i % 3 != 0);
    manyFrames(n, 10);
    zoomSprite(quadrantSlot, n.between(0, W), n.between(0, H), 3.3, 2.1);
    drawSprite(wideSlot, n.between(0, W), n.between(0, H));
  }
}

void tileSetsAndAFadeStep(Numbers& n) {
  drawTileSet(0);
  // Tile set 0 comes first; the 200 frames then give the screen grab below plenty of detail.
  manyFrames(n, 200);
  OpenGLDodureda& renderer = *runtime.renderer;
  // Copies the current screen into tile set 2.
  renderer.sprites.grabScreenTiles(2, W, H);  // the fade's two layers
  // Clears the screen so that only the two layers blended below remain.
  glClear(GL_COLOR_BUFFER_BIT);
  // Each step draws set 2 at alpha f and set 1 at 1 - f, so the two layers are weighted as at two
  // points of a fade.
  for (float f : {0.9f, 0.35f}) {
    setAlphaMode(f);
    drawTileSet(2);
    setAlphaMode(1 - f);
    drawTileSet(1);
  }
  manyFrames(n, 50);
  // Tile set 2 was made by this scene, so the scene empties it. TearDown empties set 1.
  renderer.sprites.clearTileSet(2);
}

struct Scene {
  const char* name;
  std::function<void(Numbers&)> draw;
};
// Lets gtest print the parameter by its name instead of its bytes.
void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

class DrawingShortcutsTest : public test::RenderTest, public ::testing::WithParamInterface<Scene> {
 protected:
  void SetUp() override {
    test::RenderTest::SetUp();
    // 10 x 2 frames of 13 x 14: a disk of the frame's own colour on the
    // transparent key colour.
    std::vector<Colour> strip(130 * 28, keyColour);
    for (int y = 0; y < 28; ++y) {
      for (int x = 0; x < 130; ++x) {
        // The frame number is the strip column / 13 plus 10 per strip row of 14. dx and dy are
        // doubled offsets from the frame centre (6, 6.5), from -12..12 and -13..13. With the limit
        // of 144 (12 squared), the disk has a radius of 6 pixels.
        const int frame = x / 13 + 10 * (y / 14), dx = 2 * (x % 13) - 12, dy = 2 * (y % 14) - 13;
        if (dx * dx + dy * dy <= 144)
          strip[y * 130 + x] = {static_cast<uint8_t>(40 + frame * 10), static_cast<uint8_t>(255 - frame * 12),
                                static_cast<uint8_t>(frame * 37)};
      }
    }
    ASSERT_TRUE(loadAnimationStrip(writeBmp("strip.bmp", 130, 28, strip).c_str(), stripSlot, 13, 14));
    loadPicture(quadrantSlot, 2, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
    std::vector<Colour> wide(37 * 9);
    // Every seventh texel is the key colour, which leaves holes. The uint8_t casts wrap i * 5 and
    // i * 3.
    for (size_t i = 0; i < wide.size(); ++i)
      wide[i] = i % 7 == 0 ? keyColour : Colour{static_cast<uint8_t>(i * 5), static_cast<uint8_t>(i * 3), 90};
    loadPicture(wideSlot, 37, 9, wide);
    loadBuiltInFont(0);
    std::vector<Colour> letters(128 * 64);
    // Every third texel is black. The others vary through the low byte of i.
    for (size_t i = 0; i < letters.size(); ++i)
      letters[i] = i % 3 ? Colour{static_cast<uint8_t>(i), 200, static_cast<uint8_t>(i / 64)} : Colour{0, 0, 0};
    ASSERT_TRUE(loadFont(writeBmp("letters.bmp", 128, 64, letters).c_str(), letterFont));
    std::vector<Colour> back(200 * 150);
    // A gradient in which red is the column and green the row.
    for (size_t i = 0; i < back.size(); ++i) back[i] = {static_cast<uint8_t>(i % 200), static_cast<uint8_t>(i / 200), 60};
    ASSERT_TRUE(loadBackground(writeBmp("back.bmp", 200, 150, back).c_str()));
    // Tile set 1 is the second layer of the fade scene, and TearDown empties it.
    ASSERT_TRUE(renderer.sprites.loadTileSet(1, writeBmp("next.bmp", 170, 100, back).c_str()));
  }
  void TearDown() override {
    // Leaves the shortcuts on for the tests that follow, whichever pass ran last.
    setDrawingShortcuts(true);
    renderer.sprites.clearTileSet(1);
    test::RenderTest::TearDown();
  }

  enum class Reading { beforePresenting, afterPresenting };

  std::vector<uint8_t> drawScene(bool shortcuts, Reading reading) {
    // Both passes start from the same state: the shortcut setting, the projection, opaque alpha, a
    // cleared screen and a freshly seeded Numbers.
    setDrawingShortcuts(shortcuts);
    renderer.resetProjection(0, 0, 0, 0);
    setAlphaMode(0);
    glClear(GL_COLOR_BUFFER_BIT);
    Numbers numbers;
    GetParam().draw(numbers);
    if (reading == Reading::afterPresenting) {
      presentFrame();  // nothing batched may be left behind by the swap
      // Reads the picture from the window as shown, not from GL, so anything left unflushed by the
      // swap would differ.
      return windowPicture();
    }
    std::vector<uint8_t> picture = readScreen();
    // GL errors are checked only on the path that reads the screen before presenting.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return picture;
  }

  std::vector<uint8_t> windowPicture() {
    // Waits for GL to finish before the window is captured.
    glFinish();
    std::vector<uint8_t> picture;
    EXPECT_TRUE(test::captureWindow(platform::nativeWindowId(renderer.window), W, H, picture)) << "window unread";
    return picture;
  }

  void expectSamePictures(Reading reading) {
    // The fast pass runs first and the reference pass second, both within the same test.
    const std::vector<uint8_t> fast = drawScene(true, reading);
    const std::vector<uint8_t> reference = drawScene(false, reading);
    expectSame(fast, reference);
  }

  void expectSame(const std::vector<uint8_t>& fast, const std::vector<uint8_t>& reference);
};

TEST_P(DrawingShortcutsTest, DrawEveryPixelAsWithoutThem) { expectSamePictures(Reading::beforePresenting); }

TEST_P(DrawingShortcutsTest, PresentTheFrameWithEveryPixelAsWithoutThem) {
  expectSamePictures(Reading::afterPresenting);
}

void DrawingShortcutsTest::expectSame(const std::vector<uint8_t>& fast, const std::vector<uint8_t>& reference) {
  ASSERT_EQ(fast.size(), reference.size());
  size_t differing = 0, firstDifference = 0, lit = 0;
  // Steps 4 bytes per pixel and compares only the first three, so the fourth byte never counts.
  for (size_t i = 0; i < fast.size(); i += 4) {
    const bool same = fast[i] == reference[i] && fast[i + 1] == reference[i + 1] && fast[i + 2] == reference[i + 2];
    // The post-increment means only the first mismatch sets firstDifference, as a pixel index that
    // is split into x and y with W.
    if (!same && differing++ == 0) firstDifference = i / 4;
    // Counts reference pixels that are not black.
    lit += reference[i] != 0 || reference[i + 1] != 0 || reference[i + 2] != 0;
  }
  EXPECT_EQ(differing, 0u) << "first at x " << firstDifference % W << ", y " << firstDifference / W;
  // More than a tenth of the screen must be lit, so a scene that draws nothing in both passes
  // cannot pass.
  EXPECT_GT(lit, static_cast<size_t>(W * H / 10)) << "the scene draws something";
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, DrawingShortcutsTest,
    ::testing::Values(Scene{"AnimationFrames", [](Numbers& n) { manyFrames(n, 3000); }},
                      Scene{"Sprites",
                            [](Numbers& n) {
                              for (int i = 0; i < 400; ++i) {
                                drawSprite(i % 3 ? wideSlot : quadrantSlot, n.between(-40, W), n.between(-10, H));
                              }
                            }},
                      Scene{"AlphaModes", alphaModes}, Scene{"StretchedAndMirrored", stretchedAndMirrored},
                      Scene{"Rotated", rotated}, Scene{"Polygons", polygonsAmongSprites},
                      Scene{"Primitives", primitivesAmongSprites}, Scene{"Text", textAmongSprites},
                      Scene{"Smoothing", smoothingSwitched}, Scene{"TileSetsAndFade", tileSetsAndAFadeStep}),
    [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vxl

namespace vxl {
namespace {

// GL state a user program changes behind the cache after the sync command
// must not leave the cache believing what is no longer so.
class StateBehindTheCacheTest : public test::RenderTest {};

TEST_F(StateBehindTheCacheTest, UserProgramsCallOpenGLAfterTheSyncCommand) {
  // A 4 x 4 green solid in slot 1; both sprites below sample it.
  loadSolid(1, 4, 4, {0, 255, 0});
  drawSprite(1, 10, 10);
  // Everything from here on changes GL behind the cache: the texture binding and GL_TEXTURE_2D are
  // switched off directly.
  syncGlState();
  // The program's own calls: no texture, texturing off.
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  // This sprite covers 20..23, so (21, 11) is green only if the draw binds the texture and enables
  // texturing again instead of trusting the cache.
  drawSprite(1, 20, 10);
  EXPECT_EQ(pixel(11, 11), test::green);
  EXPECT_EQ(pixel(21, 11), test::green) << "the sprite binds its texture again";
}

}  // namespace
}  // namespace vxl
