// The drawing commands, proven by reading the pixels back.

#include <GL/gl.h>

#include <chrono>
#include <cmath>

#include <vxl/core.h>
#include <vxl/gfx2d.h>

#include "gfx2d/drawing_state.h"
#include "gfx2d/render_fixture.h"
#include "gfx2d/vertex_list.h"

namespace vxl {
namespace {

using test::black;
using test::blue;
using test::green;
using test::red;
using test::Rgba;
using test::white;
using Colour = std::array<uint8_t, 3>;

// W here is the colour white, not a screen width.
constexpr Colour R{255, 0, 0}, G{0, 255, 0}, B{0, 0, 255}, W{255, 255, 255};
// This equals rgb(255, 0, 128), since rgb puts red in the low byte (see the static_assert below).
constexpr int32_t keyColour = 0x8000FF;

class DrawingTest : public test::RenderTest {
 protected:
  // 2 x 2: red green / blue white.
  void loadQuadrants(int slot) { loadPicture(slot, 2, 2, {R, G, B, W}); }
  // Samples one point inside each quadrant: h is a quarter in, and f is a quarter in from the far
  // edge. For example, size 8 gives offsets 2 and 5, and size 4 gives 1 and 2.
  void expectQuadrants(int x, int y, int size, Rgba topLeft, Rgba topRight, Rgba bottomLeft, Rgba bottomRight) {
    const int h = size / 4, f = size - 1 - size / 4;
    EXPECT_EQ(pixel(x + h, y + h), topLeft);
    EXPECT_EQ(pixel(x + f, y + h), topRight);
    EXPECT_EQ(pixel(x + h, y + f), bottomLeft);
    EXPECT_EQ(pixel(x + f, y + f), bottomRight);
  }
};

TEST_F(DrawingTest, SpriteIsDrawnAtItsPositionAndSizeTheRightWayUp) {
  // Rows of the 3 x 2 picture: red, green, blue / two greys, white. So (12, 20) is the third top
  // texel and (12, 21) the third bottom one.
  loadPicture(1, 3, 2, {R, G, B, {10, 10, 10}, {20, 20, 20}, W});
  drawSprite(1, 10, 20);
  EXPECT_EQ(pixel(10, 20), red);
  EXPECT_EQ(pixel(12, 20), blue);
  EXPECT_EQ(pixel(12, 21), white);
  // The four black pixels lie just outside the 10..12 by 20..21 rectangle on each side.
  EXPECT_EQ(pixel(9, 20), black);
  EXPECT_EQ(pixel(13, 20), black);
  EXPECT_EQ(pixel(10, 19), black);
  EXPECT_EQ(pixel(10, 22), black);
}

TEST_F(DrawingTest, AnimationFrameTwelveIsColumnTwoOfRowOne) {
  // 130 x 28, frames of 13 x 14; each frame filled with its own colour.
  std::vector<Colour> strip(130 * 28);
  for (int y = 0; y < 28; ++y) {
    for (int x = 0; x < 130; ++x) {
      const int frame = x / 13 + 10 * (y / 14);
      strip[y * 130 + x] = {static_cast<uint8_t>(frame * 10), static_cast<uint8_t>(200 - frame * 5), 7};
    }
  }
  ASSERT_TRUE(loadAnimationStrip(writeBmp("strip.bmp", 130, 28, strip).c_str(), 1, 13, 14));
  drawAnimationFrame(1, 12, 5, 5);
  // Frame 12 is strip column 2 of row 1: red is 12 * 10 = 120 and green 200 - 12 * 5 = 140. Drawn
  // at (5, 5), it covers 5..17 by 5..18.
  const Rgba frame12{120, 140, 7, 255};
  EXPECT_EQ(pixel(5, 5), frame12);
  EXPECT_EQ(pixel(17, 18), frame12);
  EXPECT_EQ(pixel(18, 5), black);
  EXPECT_EQ(pixel(5, 19), black);

  setSmoothing(0);  // no sampling across the frame's edges
  // Frame 3 is (30, 185, 7). Stretched to 26 x 28 at (40, 5), it covers columns 40..65 and rows
  // 5..32, so (67, 5) is outside.
  stretchAnimationFrame(1, 3, 40, 5, 26, 28);
  EXPECT_EQ(pixel(40, 5), (Rgba{30, 185, 7, 255}));
  EXPECT_EQ(pixel(65, 32), (Rgba{30, 185, 7, 255}));
  EXPECT_EQ(pixel(67, 5), black);

  rotateZoomAnimationFrame(1, 0, 80, 5, 0, 1);
  // (0, 200, 7) is frame 0's colour.
  EXPECT_EQ(pixel(86, 12), (Rgba{0, 200, 7, 255}));

  // Frames without a frame size, negative frames, slots outside the table.
  glClear(GL_COLOR_BUFFER_BIT);
  loadSolid(2, 4, 4, {1, 1, 1});
  // Slot 2 was loaded as a plain picture. If any of these four calls drew, its (1, 1, 1) colour
  // would break the all-black row.
  drawAnimationFrame(2, 0, 0, 0);
  drawAnimationFrame(1, -1, 0, 0);
  drawAnimationFrame(70000, 0, 0, 0);
  drawSprite(-5, 0, 0);
  // rowPattern marks each pixel from column 0 to column 20 inclusive with '1' where it matches, so
  // 21 ones means all are black.
  EXPECT_EQ(rowPattern(0, 0, 20, black), std::string(21, '1'));
}

TEST_F(DrawingTest, StretchMirrorsWithOneNegativeSizeAndTurnsWithTwo) {
  loadQuadrants(1);
  setSmoothing(0);
  // The 2 x 2 picture becomes four 4 x 4 quadrants.
  stretchSprite(1, 10, 10, 8, 8);
  expectQuadrants(10, 10, 8, red, green, blue, white);
  stretchSprite(1, 38, 10, -8, 8);  // covers 30..37, mirrored left to right
  expectQuadrants(30, 10, 8, green, red, white, blue);
  // A negative height reaches upwards from y = 28.
  stretchSprite(1, 50, 28, 8, -8);  // covers rows 20..27, mirrored top to bottom
  expectQuadrants(50, 20, 8, blue, white, red, green);
  stretchSprite(1, 78, 28, -8, -8);  // turned by 180 degrees
  expectQuadrants(70, 20, 8, white, blue, green, red);
  GLint frontFace = 0;
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  // Front-face winding must still be counter-clockwise after the mirrored draws. Polygons are
  // culled by winding (see the next test), so a flipped setting would hide later ones.
  EXPECT_EQ(frontFace, GL_CCW);
}

TEST_F(DrawingTest, ZoomScalesAboutTheCentre) {
  loadSolid(1, 4, 4, {0, 255, 0});
  // The centre is (22, 22). A width factor of 2 gives 8 columns, 18..25, and a height factor of
  // 0.5 gives 2 rows, 21..22.
  zoomSprite(1, 20, 20, 2, 0.5);
  EXPECT_EQ(rowPattern(22, 16, 27, green), "001111111100");  // x 18..25
  EXPECT_EQ(pixel(20, 20), black);                         // y 21..22 only
  EXPECT_EQ(pixel(20, 21), green);
  EXPECT_EQ(pixel(20, 23), black);
}

TEST_F(DrawingTest, RotationByNinetyTurnsCounterClockwise) {
  // 4 x 4 quadrants: red green / blue white.
  std::vector<Colour> quadrants;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) quadrants.push_back(y < 2 ? (x < 2 ? R : G) : (x < 2 ? B : W));
  }
  loadPicture(1, 4, 4, quadrants);
  setSmoothing(0);
  rotateSprite(1, 10, 10, 0);
  expectQuadrants(10, 10, 4, red, green, blue, white);
  rotateSprite(1, 20, 10, 90);
  // Turning 90 degrees counter-clockwise moves green from the top right to the top left.
  expectQuadrants(20, 10, 4, green, white, red, blue);
  rotateZoomSprite(1, 40, 10, 90, 2);  // 8 x 8 about the same centre (42, 12)
  expectQuadrants(38, 8, 8, green, white, red, blue);

  std::vector<Colour> strip;
  for (int y = 0; y < 4; ++y) {
    // Frame 0 is the quadrants and frame 1 is all blue, so blue bleeding into the rotated frame 0
    // would show.
    for (int x = 0; x < 8; ++x) strip.push_back(x >= 4 ? B : quadrants[y * 4 + x]);
  }
  ASSERT_TRUE(loadAnimationStrip(writeBmp("quadrants.bmp", 8, 4, strip).c_str(), 2, 4, 4));
  setSmoothing(0);
  rotateZoomAnimationFrame(2, 0, 60, 10, 90, 1);
  expectQuadrants(60, 10, 4, green, white, red, blue);
}

TEST_F(DrawingTest, PolygonsDrawCounterClockwiseFansOnly) {
  startPolygon(-1);
  polygonVertex(10, 10, 0, 0, 0x00FF00);
  polygonVertex(10, 30, 0, 0, 0x00FF00);
  polygonVertex(30, 30, 0, 0, 0x00FF00);
  endPolygon();
  // (12, 27) lies inside the triangle, near its right angle at (10, 30).
  EXPECT_EQ(pixel(12, 27), green);

  startPolygon(-1);  // clockwise on screen: culled
  polygonVertex(40, 10, 0, 0, 0xFFFFFF);
  polygonVertex(60, 30, 0, 0, 0xFFFFFF);
  polygonVertex(40, 30, 0, 0, 0xFFFFFF);
  endPolygon();
  EXPECT_EQ(pixel(42, 27), black);

  startPolygon(-1);  // two vertices: nothing
  polygonVertex(70, 10, 0, 0, 0xFFFFFF);
  polygonVertex(70, 30, 0, 0, 0xFFFFFF);
  endPolygon();
  // Fewer than three vertices draw nothing.
  EXPECT_EQ(pixel(70, 20), black);

  startPolygon(-1);  // the transparent colour: dropped by the alpha test
  polygonVertex(80, 10, 0, 0, keyColour);
  polygonVertex(80, 30, 0, 0, keyColour);
  polygonVertex(100, 30, 0, 0, keyColour);
  endPolygon();
  EXPECT_EQ(pixel(82, 27), black);

  // Textured: texture positions in picture pixels from the top left.
  loadQuadrants(1);
  setSmoothing(0);
  startPolygon(1);
  // A texture position of 2 is the full width or height of the 2 x 2 picture.
  polygonVertex(110, 10, 0, 0, 0xFFFFFF);
  polygonVertex(110, 30, 0, 2, 0xFFFFFF);
  polygonVertex(130, 30, 2, 2, 0xFFFFFF);
  polygonVertex(130, 10, 2, 0, 0xFFFFFF);
  endPolygon();
  expectQuadrants(110, 10, 20, red, green, blue, white);

  // Many vertices grow the buffer.
  startPolygon(-1);
  // 2000 points at steps of 0.00314 radians go about once round a circle of radius 10 centred on
  // (140, 60). The final vertex is the centre.
  for (int i = 0; i < 2000; ++i) polygonVertex(140 + 10 * std::cos(i * 0.00314), 60 - 10 * std::sin(i * 0.00314), 0,
                                                0, 0x0000FF);
  polygonVertex(140, 60, 0, 0, 0x0000FF);
  endPolygon();
  // 0x0000FF has 0xFF in the low (red) byte, so the fill reads as red.
  EXPECT_EQ(pixel(142, 58), (Rgba{255, 0, 0, 255}));
  // The vertex buffer must have grown to hold all 2001 vertices.
  EXPECT_GE(polygonBuffer().capacity, 2001);
}

TEST_F(DrawingTest, PolygonArgumentsAreWholePixelsAndEveryStartBeginsAfresh) {
  // Positions are truncated: this square covers columns 10..19, rows 80..89.
  startPolygon(-1);
  polygonVertex(10.9, 80.9, 0, 0, 0x00FF00);
  polygonVertex(10.9, 90.9, 0, 0, 0x00FF00);
  polygonVertex(20.9, 90.9, 0, 0, 0x00FF00);
  polygonVertex(20.9, 80.9, 0, 0, 0x00FF00);
  endPolygon();
  // Row 85 from column 9 to 21: column 9 is unlit, columns 10..19 are lit, and 20..21 are unlit.
  EXPECT_EQ(rowPattern(85, 9, 21, green), "0111111111100");
  EXPECT_EQ(pixel(15, 80), green);
  EXPECT_EQ(pixel(15, 90), black);

  // So are texture positions: 1.9 is texel 1, so only the red texel shows.
  loadQuadrants(1);
  setSmoothing(0);
  startPolygon(1);
  polygonVertex(30, 80, 0, 0, 0xFFFFFF);
  // 1.9 truncates to 1, so the polygon maps only the top-left half texel range, which is red.
  polygonVertex(30, 100, 0, 1.9, 0xFFFFFF);
  polygonVertex(50, 100, 1.9, 1.9, 0xFFFFFF);
  polygonVertex(50, 80, 1.9, 0, 0xFFFFFF);
  endPolygon();
  expectQuadrants(30, 80, 20, red, red, red, red);

  // A start with a slot beyond the table still empties the buffer: only the
  // new triangle is drawn, untextured.
  glClear(GL_COLOR_BUFFER_BIT);
  startPolygon(70000);
  polygonVertex(60, 80, 0, 0, 0x0000FF);
  polygonVertex(60, 100, 0, 0, 0x0000FF);
  polygonVertex(80, 100, 0, 0, 0x0000FF);
  endPolygon();
  // 0x0000FF reads as red. (40, 90) lay inside the earlier textured square, so black there shows
  // the old vertices were dropped.
  EXPECT_EQ(pixel(62, 97), red);
  EXPECT_EQ(pixel(40, 90), black);
}

TEST_F(DrawingTest, LinesLightBothEndsRectanglesCoverTheirPixels) {
  // A zero-length line still lights its single pixel.
  drawLine(30, 30, 30, 30, 0xFFFFFF);
  EXPECT_EQ(pixel(30, 30), white);
  EXPECT_EQ(rowPattern(30, 28, 32, white), "00100");
  EXPECT_EQ(pixel(30, 31), black);

  drawLine(10, 40, 20, 40, 0xFFFFFF);
  // Both ends are lit: 11 pixels, 10..20.
  EXPECT_EQ(rowPattern(40, 9, 21, white), "0111111111110");
  setPixel(50, 50, 0x00FF00);
  EXPECT_EQ(rowPattern(50, 49, 51, green), "010");

  // A negative size covers x + w + 1 up to x. Here 10 - 3 + 1 = 8 up to 10, and likewise rows
  // 69..70 for the second rectangle below.
  drawRectangle(10, 60, -3, 2, 0xFFFFFF);  // columns 8, 9, 10
  EXPECT_EQ(rowPattern(60, 6, 12, white), "0011100");
  EXPECT_EQ(rowPattern(61, 6, 12, white), "0011100");
  EXPECT_EQ(pixel(9, 62), black);
  drawRectangle(20, 70, 3, -2, 0xFFFFFF);  // rows 69, 70
  EXPECT_EQ(pixel(21, 68), black);
  EXPECT_EQ(pixel(21, 69), white);
  EXPECT_EQ(pixel(21, 70), white);
  EXPECT_EQ(pixel(21, 71), black);
  EXPECT_EQ(rowPattern(70, 19, 23, white), "01110");
}

TEST_F(DrawingTest, AlphaModesBlendAddOrDrawOpaque) {
  struct Case {
    double mode;
    float alpha;
    bool blending;
    Rgba result;  // a red (200, 0, 0) sprite over grey (100, 100, 100)
  };
  const Case cases[] = {
      {0, 1, false, {200, 0, 0, 255}},
      {2, 1, true, {255, 100, 100, 255}},
      {0.5, 0.5, true, {200, 100, 100, 255}},
      {-0.25, 0.25, true, {125, 75, 75, 255}},
      {-1, 1, true, {200, 0, 0, 255}},
  };
  loadSolid(1, 4, 4, {200, 0, 0});
  // Each case first repaints the grey square opaquely.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    setAlphaMode(0);
    drawRectangle(0, 0, 10, 10, 0x646464);
    setAlphaMode(c.mode);
    EXPECT_FLOAT_EQ(renderer.alpha, c.alpha);
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blending);
    drawSprite(1, 2, 2);
    const Rgba got = pixel(3, 3);
    // The expected results follow from the cases. Negative modes blend: -0.25 gives 0.25 * 200 +
    // 0.75 * 100 = 125 and 0.75 * 100 = 75. Positive modes add alpha times the sprite: 0.5 gives
    // 100 + 100 = 200, and 2 gives alpha 1 with 200 + 100 clamped to 255.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.result[i], 1) << i;
  }
}

TEST_F(DrawingTest, AlphaAtOrBelowTheTestThresholdIsNotDrawn) {
  loadSolid(1, 4, 4, {200, 200, 200});
  // Alpha 0.04 is at or below the alpha-test threshold and is discarded. Alpha 0.07 is above it
  // and draws.
  setAlphaMode(-0.04);
  drawSprite(1, 0, 0);
  EXPECT_EQ(pixel(1, 1), black);
  setAlphaMode(-0.07);
  drawSprite(1, 0, 0);
  EXPECT_NE(pixel(1, 1), black);
}

TEST_F(DrawingTest, RgbColoursLandInTheirOwnChannels) {
  // rgb clamps each channel to 0..255 before packing.
  static_assert(rgb(255, 0, 128) == 0x8000FF);  // red in the low byte
  static_assert(rgb(-5, 300, 0) == rgb(0, 255, 0));
  static_assert(colourRed(rgb(1, 2, 3)) == 1 && colourGreen(rgb(1, 2, 3)) == 2 && colourBlue(rgb(1, 2, 3)) == 3);
  const Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {200, 100, 50, 255}};
  for (const Rgba& c : colours) {
    drawRectangle(0, 0, 10, 10, rgb(c[0], c[1], c[2]));
    EXPECT_EQ(pixel(5, 5), c);
  }
}

TEST_F(DrawingTest, PrimitivesInTheTransparentColour) {
  drawRectangle(0, 0, 10, 10, 0x00FF00);
  setAlphaMode(-1);  // blended: nothing changes
  drawRectangle(0, 0, 10, 10, keyColour);
  EXPECT_EQ(pixel(5, 5), green);
  setAlphaMode(0);  // opaque: the key colour is written with alpha 0
  drawRectangle(0, 0, 10, 10, keyColour);
  EXPECT_EQ(pixel(5, 5), (Rgba{255, 0, 128, 255}));
  GLint alphaBits = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
  // The alpha value is checked only if the framebuffer has alpha bits.
  if (alphaBits > 0) {
    EXPECT_EQ(alphaAt(5, 5), 0);
  }
}

TEST_F(DrawingTest, SmoothingChoosesLinearOrNearestSampling) {
  loadPicture(1, 2, 1, {{0, 0, 0}, W});
  setSmoothing(0);
  stretchSprite(1, 0, 0, 16, 1);
  // Stretched to 16, the black and white texels cover columns 0..7 and 8..15, so nearest sampling
  // switches exactly at column 8.
  EXPECT_EQ(rowPattern(0, 6, 9, white), "0011");
  setSmoothing(1);
  stretchSprite(1, 0, 2, 16, 1);
  const Rgba between = pixel(7, 2);
  // With linear sampling, column 7 lies between the two texels and takes a mixed grey.
  EXPECT_GT(between[0], 0);
  EXPECT_LT(between[0], 255);
}

TEST_F(DrawingTest, PresentFrameRedrawsTheBackgroundAndResetsTheFrameState) {
  std::vector<Colour> picture(20 * 10, Colour{0, 0, 200});
  ASSERT_TRUE(loadBackground(writeBmp("back.bmp", 20, 10, picture).c_str()));
  setAlphaMode(-0.5);
  setSmoothing(0);
  // Presenting draws the 20 x 10 background at the top left, so (25, 5) stays black. It also
  // resets alpha to 1 and smoothing to on.
  presentFrame();
  EXPECT_EQ(pixel(5, 5), (Rgba{0, 0, 200, 255}));
  EXPECT_EQ(pixel(25, 5), black);
  EXPECT_FLOAT_EQ(renderer.alpha, 1);
  EXPECT_TRUE(renderer.smoothing);
  // Removes the background so that later tests do not draw it.
  clearBackground();
}

TEST_F(DrawingTest, FadeTakesAboutOneAndAHalfSecondsAndEndsOnTheNewBackground) {
  drawRectangle(0, 0, 160, 120, 0x0000FF);
  std::vector<Colour> picture(160 * 120, Colour{0, 0, 200});
  const std::string path = writeBmp("new.bmp", 160, 120, picture);
  const auto start = std::chrono::steady_clock::now();
  fadeToBackground(path.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The fade must take between 1.3 and 3 seconds.
  EXPECT_GT(seconds, 1.3);
  EXPECT_LT(seconds, 3.0);
  EXPECT_EQ(runtime.errorCode, 0);
  // After the fade, tile sets 1 and 2 are empty and tile set 0 has one column.
  for (int set : {1, 2}) {
    EXPECT_EQ(renderer.sprites.tileSet(set).columns, 0);
    EXPECT_EQ(renderer.sprites.tileSet(set).tileTexture[0], 0);
  }
  EXPECT_EQ(renderer.sprites.tileSet(0).columns, 1);
  presentFrame();
  EXPECT_EQ(pixel(80, 60), (Rgba{0, 0, 200, 255}));

  fadeToBackground("no-such-picture.png");
  // A picture that cannot be loaded sets errorCode 3.
  EXPECT_EQ(runtime.errorCode, 3);
  clearBackground();
}

TEST_F(DrawingTest, CameraFacingSpriteStandsOnItsPoint) {
  loadSolid(1, 8, 8, {0, 255, 0});
  // A y-up projection as a 3D camera has, looking down -z.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, test::screenWidth, 0, test::screenHeight, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  drawSpriteFacingCamera(1, 40, 20, 0, 2);  // 8 wide (2 x 2 each side), 8 tall
  // With y pointing up, the world point y = 20 lands on read-back row H - 1 - 20.
  const int bottomRow = test::screenHeight - 1 - 20;
  // Centred on x = 40, the 8-wide sprite covers columns 36..43.
  EXPECT_EQ(rowPattern(bottomRow, 34, 45, green), "001111111100");
  // The sprite rises 8 rows above its point, so rows bottomRow - 7 up to bottomRow are green and
  // the rows beyond are black.
  EXPECT_EQ(pixel(40, bottomRow - 7), green);
  EXPECT_EQ(pixel(40, bottomRow - 8), black);
  EXPECT_EQ(pixel(40, bottomRow + 1), black);
}

}  // namespace
}  // namespace vxl
