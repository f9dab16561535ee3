// Offscreen surfaces, get pixel and grab sprite, proven by reading pixels.

#include <GL/gl.h>
#include <GL/glext.h>

#include <vxl/gfx2d.h>

#include "core/gl_extensions.h"
#include "gfx2d/offscreen_surfaces.h"
#include "gfx2d/surface_fixture.h"

namespace vxl {
namespace {

using test::black;
using test::blue;
using test::green;
using test::red;
using test::Rgba;
using test::screenHeight;
using test::screenWidth;
using test::SurfacePath;
using test::SurfaceTest;
using test::white;

// Colours pack red in the low byte, then green, then blue, the same layout as SurfaceTest::packed,
// so pure red is 0x0000FF.
constexpr int32_t redColour = 0x0000FF, greenColour = 0x00FF00, blueColour = 0xFF0000, whiteColour = 0xFFFFFF;
// 90 is 0x5A, so greyColour draws this grey.
constexpr Rgba grey{90, 90, 90, 255};
constexpr int32_t greyColour = 0x5A5A5A;

// Every test here runs once on each path, and the path is chosen after the base set-up.
class SurfacePathTest : public test::SurfaceTest, public ::testing::WithParamInterface<SurfacePath> {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    test::chooseSurfacePath(GetParam());
  }
  // Only the framebuffer-object path gives a surface a nonzero width, as the first test checks.
  bool hasFramebuffer(int n) { return renderer.surfaces.records[n].surfaceWidth != 0; }
};

INSTANTIATE_TEST_SUITE_P(BothPaths, SurfacePathTest,
                         ::testing::Values(SurfacePath::framebufferObject, SurfacePath::emulated),
                         [](const auto& info) { return std::string(test::pathName(info.param)); });

// 100 x 50 is padded to the next powers of two, 128 x 64, and the undrawn picture shows the grey
// beneath at both corners, (10, 10) and (10 + 99, 10 + 49).
TEST_P(SurfacePathTest, PictureIsPaddedAndStartsTransparent) {
  createSurface(0, 5, 100, 50);
  const SpriteSlot& slot = renderer.sprites.slot(5);
  EXPECT_EQ(slot.width, 100);
  EXPECT_EQ(slot.height, 50);
  EXPECT_EQ(slot.textureWidth, 128);
  EXPECT_EQ(slot.textureHeight, 64);
  EXPECT_EQ(hasFramebuffer(0), GetParam() == SurfacePath::framebufferObject);
  drawRectangle(0, 0, screenWidth, screenHeight, greyColour);
  drawSprite(5, 10, 10);
  EXPECT_EQ(pixel(10, 10), grey);
  EXPECT_EQ(pixel(109, 59), grey);
}

TEST_P(SurfacePathTest, DrawingLandsInThePictureTopLeftFirst) {
  // Window contents, inside the area a surface may hide and outside it.
  drawRectangle(0, 0, screenWidth, screenHeight, whiteColour);
  drawRectangle(3, 3, 4, 4, blueColour);
  drawRectangle(120, 60, 5, 5, greenColour);
  const std::vector<uint8_t> before = readScreen();

  // Surface 0 draws into the picture of sprite slot 5.
  createSurface(0, 5, 100, 50);
  useSurface(0);
  EXPECT_EQ(renderer.surfaces.currentSurface, 0);
  // Coordinates are from the surface's top left, so the picture's corners are (0, 0) and (99, 49).
  drawRectangle(0, 0, 1, 1, redColour);
  drawRectangle(99, 49, 1, 1, greenColour);
  drawRectangle(40, 20, 10, 5, blueColour);
  useSurface(-1);
  EXPECT_EQ(renderer.surfaces.currentSurface, -1);

  // The window is as it was, inside the surface's area and outside.
  EXPECT_EQ(readScreen(), before);

  glClear(GL_COLOR_BUFFER_BIT);
  // Drawn at (20, 30), picture point (0, 0) lands at (20, 30), (99, 49) at (119, 79) and the blue
  // block's (40, 20) at (60, 50).
  drawSprite(5, 20, 30);
  EXPECT_EQ(pixel(20, 30), red);
  EXPECT_EQ(pixel(119, 79), green);
  EXPECT_EQ(pixel(60, 50), blue);
  EXPECT_EQ(pixel(21, 31), black);  // never drawn: transparent
  EXPECT_EQ(pixel(19, 30), black);
  EXPECT_EQ(pixel(120, 80), black);
}

TEST_P(SurfacePathTest, UsingTheSurfaceAgainContinuesOnItsPicture) {
  createSurface(3, 7, 40, 30);
  useSurface(3);
  drawRectangle(0, 0, 5, 5, redColour);
  useSurface(-1);
  // Taking the surface up again keeps the red already drawn in it.
  useSurface(3);
  drawRectangle(35, 25, 5, 5, greenColour);
  useSurface(-1);
  glClear(GL_COLOR_BUFFER_BIT);
  drawSprite(7, 0, 0);
  EXPECT_EQ(pixel(2, 2), red);
  EXPECT_EQ(pixel(37, 27), green);
  EXPECT_EQ(pixel(20, 15), black);
}

TEST_P(SurfacePathTest, GetPixelReadsTheCurrentTargetFromItsTopLeft) {
  drawRectangle(0, 0, 1, 1, redColour);
  drawRectangle(5, 7, 1, 1, greenColour);
  EXPECT_EQ(getPixel(0, 0), redColour);
  EXPECT_EQ(getPixel(5, 7), greenColour);
  // A pixel never drawn on the cleared window reads as 0.
  EXPECT_EQ(getPixel(1, 0), 0);

  createSurface(1, 9, 20, 10);
  useSurface(1);
  drawRectangle(0, 0, 1, 1, blueColour);
  drawRectangle(19, 9, 1, 1, whiteColour);
  EXPECT_EQ(getPixel(0, 0), blueColour);
  EXPECT_EQ(getPixel(19, 9), whiteColour);
  useSurface(-1);
  // After leaving the surface, reads come from the window again.
  EXPECT_EQ(getPixel(0, 0), redColour);
}

TEST_P(SurfacePathTest, PresentingAFrameLeavesTheSurface) {
  createSurface(0, 5, 16, 16);
  useSurface(0);
  drawRectangle(0, 0, 16, 16, redColour);
  // Presenting also leaves the surface: window framebuffer bound and the viewport back to the
  // window's size, while the picture keeps what was drawn.
  renderer.swapAndWait(nullptr);
  EXPECT_EQ(renderer.surfaces.currentSurface, -1);
  GLint framebuffer = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  EXPECT_EQ(framebuffer, 0);
  EXPECT_EQ(renderer.viewportWidth, screenWidth);
  glClear(GL_COLOR_BUFFER_BIT);
  drawSprite(5, 0, 0);
  EXPECT_EQ(pixel(8, 8), red);
}

TEST_F(SurfaceTest, SurfaceNumbersOutsideTheTableDoNothing) {
  // The table holds surfaces 0 to 31, so 32 and -1 make no picture.
  createSurface(32, 5, 10, 10);
  createSurface(-1, 5, 10, 10);
  EXPECT_EQ(renderer.sprites.slot(5).width, 0);
  createSurface(2, 5, 10, 10);
  useSurface(2);
  // An out-of-range number is ignored, while a negative one below returns to the window.
  useSurface(32);
  EXPECT_EQ(renderer.surfaces.currentSurface, 2);
  useSurface(-5);
  EXPECT_EQ(renderer.surfaces.currentSurface, -1);
  // A surface never made has no picture to draw into.
  useSurface(4);
  EXPECT_EQ(renderer.surfaces.currentSurface, -1);
}

TEST_F(SurfaceTest, CreatingASurfaceAgainDeletesItsOldPicture) {
  createSurface(0, 5, 10, 10);
  const GLuint old = renderer.sprites.slot(5).texture;
  ASSERT_TRUE(glIsTexture(old));
  // Making surface 0 again on slot 6 deletes slot 5's texture and empties that slot.
  createSurface(0, 6, 20, 20);
  EXPECT_FALSE(glIsTexture(old));
  EXPECT_EQ(renderer.sprites.slot(5).width, 0);
  EXPECT_EQ(renderer.sprites.slot(6).width, 20);
  // A slot given another picture since is the user's: it stays.
  loadSolid(6, 4, 4, {1, 2, 3});
  createSurface(0, 7, 8, 8);
  EXPECT_EQ(renderer.sprites.slot(6).width, 4);
}

// Expected padded texture sides for a grab of w x h pixels.
struct GrabCase {
  int w, h, textureWidth, textureHeight;
};

class GrabSizeTest : public test::SurfaceTest, public ::testing::WithParamInterface<GrabCase> {};

INSTANTIATE_TEST_SUITE_P(Sizes, GrabSizeTest,
                         ::testing::Values(GrabCase{10, 10, 32, 32}, GrabCase{33, 5, 64, 32}, GrabCase{1, 1, 32, 32},
                                           GrabCase{32, 64, 32, 64}, GrabCase{100, 70, 128, 128}));

// Each side is padded to a power of two no smaller than 32: 10 gives 32, 33 gives 64, 70 and 100
// give 128.
TEST_P(GrabSizeTest, TextureSidesStartAtThirtyTwo) {
  const GrabCase c = GetParam();
  // A frame width set beforehand shows that grabbing resets it to 0.
  renderer.sprites.slot(4).frameWidth = 13;
  grabSprite(4, 0, 0, c.w, c.h);
  const SpriteSlot& slot = renderer.sprites.slot(4);
  EXPECT_EQ(slot.width, c.w);
  EXPECT_EQ(slot.height, c.h);
  EXPECT_EQ(slot.textureWidth, c.textureWidth);
  EXPECT_EQ(slot.textureHeight, c.textureHeight);
  EXPECT_EQ(slot.frameWidth, 0);
}

// Grabbing from the window (no alpha channel here: the transparent colour is
// keyed by hand) and from inside a surface (copied with its alpha).
class GrabContentTest : public SurfaceTest, public ::testing::WithParamInterface<bool> {};

// false grabs from the window, true from inside a surface.
INSTANTIATE_TEST_SUITE_P(Source, GrabContentTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Surface" : "Window"); });

TEST_P(GrabContentTest, GrabbedRectangleDrawsBackTheRightWayUpWithTheKeyTransparent) {
  const bool inSurface = GetParam();
  if (inSurface) {
    createSurface(0, 20, 64, 48);
    useSurface(0);
  } else {
    // Forces the by-hand keying path whatever alpha bits the window really has.
    pretendNoAlphaBits(true);  // whatever the window has
  }
  drawRectangle(0, 0, 64, 48, whiteColour);
  drawRectangle(10, 20, 3, 2, redColour);
  drawRectangle(12, 21, 1, 1, greenColour);
  // 0x8000FF unpacks to (255, 0, 128), the key colour also read back at the end of this file.
  drawRectangle(11, 20, 1, 1, 0x8000FF);  // the transparent colour
  // The 3 x 2 grab at (10, 20) holds red with the key at (1, 0) and green at (2, 1); drawn at (50,
  // 60), the key shows grey, and (50, 62), (53, 60) and (50, 59) lie outside the sprite.
  grabSprite(8, 10, 20, 3, 2);
  useSurface(-1);
  glClear(GL_COLOR_BUFFER_BIT);
  drawRectangle(0, 0, screenWidth, screenHeight, greyColour);
  drawSprite(8, 50, 60);
  EXPECT_EQ(pixel(50, 60), red);
  EXPECT_EQ(pixel(52, 61), green);
  EXPECT_EQ(pixel(51, 60), grey);  // keyed out
  EXPECT_EQ(pixel(50, 62), grey);
  EXPECT_EQ(pixel(53, 60), grey);
  EXPECT_EQ(pixel(50, 59), grey);
}

// 10 x 10 and 20 x 20 both fit a 32 x 32 texture, so it is reused; 40 wide needs 64.
TEST_F(SurfaceTest, GrabbingAgainAtTheSameSizeKeepsTheTexture) {
  grabSprite(4, 0, 0, 10, 10);
  const GLuint first = renderer.sprites.slot(4).texture;
  grabSprite(4, 5, 5, 20, 20);
  EXPECT_EQ(renderer.sprites.slot(4).texture, first);
  grabSprite(4, 5, 5, 40, 20);
  EXPECT_NE(renderer.sprites.slot(4).texture, 0u);
  EXPECT_EQ(renderer.sprites.slot(4).textureWidth, 64);
}

// Zero width, negative height and slots 65536 and -1 all leave the slot empty and raise no GL
// error.
TEST_F(SurfaceTest, GrabOfNothingOrOutsideTheTableChangesNothing) {
  grabSprite(4, 0, 0, 0, 10);
  grabSprite(4, 0, 0, 10, -3);
  grabSprite(65536, 0, 0, 10, 10);
  grabSprite(-1, 0, 0, 10, 10);
  EXPECT_EQ(renderer.sprites.slot(4).width, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SurfaceTest, DisplayedKeyIsTheKeyAsStoredAndLeavesThePixelAlone) {
  drawRectangle(4, 4, 1, 1, greenColour);
  setAlphaMode(-0.5);  // blending must not hide the probe
  const KeyColour key = displayedKeyColour(renderer);
  setAlphaMode(0);
  // The key as stored is (255, 0, 128).
  EXPECT_TRUE(key.keyed);
  EXPECT_EQ(key.red, 255);
  EXPECT_EQ(key.green, 0);
  EXPECT_EQ(key.blue, 128);
  EXPECT_EQ(pixel(4, 4), green);

  // 0 keys black, while -1 turns keying off.
  setTransparentColour(0);
  EXPECT_TRUE(displayedKeyColour(renderer).keyed);
  EXPECT_TRUE(displayedKeyColour(renderer).matches(0, 0, 0));
  setTransparentColour(-1);
  EXPECT_FALSE(displayedKeyColour(renderer).keyed);
}

}  // namespace
}  // namespace vxl
