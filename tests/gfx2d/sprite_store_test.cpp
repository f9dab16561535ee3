// The sprite store on a real GL context: loading into slots, queries,
// colour keys, collision and background tile sets.

#include <GL/gl.h>

#include <vxl/core.h>
#include <vxl/gfx2d.h>

#include "core/gl_extensions.h"
#include "gfx2d/drawing_state.h"
#include "gfx2d/render_fixture.h"
#include "gfx2d/texture_upload.h"

namespace vxl {
namespace {

using test::BmpFile;
using test::Rgba;
using Colour = std::array<uint8_t, 3>;

constexpr Colour keyColour{255, 0, 128};

class SpriteStoreTest : public test::RenderTest {
 protected:
  SpriteStore& store() { return renderer.sprites; }

  // Level 0 of a texture as RGBA, texture row 0 first.
  std::vector<uint8_t> textureTexels(uint32_t texture, int w, int h) {
    std::vector<uint8_t> texels(static_cast<size_t>(w) * h * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
  }
  GLint textureParameter(uint32_t texture, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
  }
};

TEST_F(SpriteStoreTest, SlotsRecordPaddedSizesAndHoldThePictureFlipped) {
  const std::tuple<int, int, int, int> sizes[] = {{1, 1, 2, 2}, {13, 14, 16, 16}, {64, 64, 64, 64}};
  for (auto [w, h, p, q] : sizes) {
    SCOPED_TRACE(w);
    loadSolid(3, w, h, {9, 9, 9});
    const SpriteSlot& slot = store().slot(3);
    EXPECT_EQ(slot.width, w);
    EXPECT_EQ(slot.height, h);
    EXPECT_EQ(slot.textureWidth, p);
    EXPECT_EQ(slot.textureHeight, q);
    int32_t qw, qh;
    getSpriteSize(3, qw, qh);
    EXPECT_EQ(qw, w);
    EXPECT_EQ(qh, h);
  }

  // Top row red, bottom row blue: the top lands in texture row h - 1.
  loadPicture(4, 2, 2, {{255, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 0, 255}});
  const SpriteSlot& slot = store().slot(4);
  ASSERT_NE(slot.texture, 0u);
  EXPECT_EQ(getTextureName(4), slot.texture);
  const std::vector<uint8_t> texels = textureTexels(slot.texture, 2, 2);
  EXPECT_EQ(texels[0 + 2], 255);      // row 0: blue
  EXPECT_EQ(texels[2 * 4 + 0], 255);  // row 1: red
  EXPECT_NE(slot.mipmapTexture, 0u);
  EXPECT_EQ(textureParameter(slot.texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(textureParameter(slot.mipmapTexture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
}

TEST_F(SpriteStoreTest, PicturesBeyondTheTextureLimitAreCutAndRecordedAsCut) {
  const int limit = maxTextureSize();
  BmpFile wide;  // 1 bit per pixel keeps the file small
  wide.width = limit + 1;
  wide.bitsPerPixel = 1;
  wide.palette = {0, 0, 0, 0, 255, 255, 255, 0};
  wide.rows.assign(((limit + 1 + 7) / 8 + 3) / 4 * 4, 0xFF);
  ASSERT_TRUE(loadSprite(files.write("wide.bmp", wide.bytes()).c_str(), 1));
  EXPECT_EQ(store().slot(1).width, limit);
  EXPECT_EQ(store().slot(1).textureWidth, limit);
  EXPECT_EQ(store().slot(1).height, 1);
}

TEST_F(SpriteStoreTest, NormalMapSpritesHoldNormals) {
  const std::string path = writeBmp("flat.bmp", 4, 4, std::vector<Colour>(16, Colour{9, 9, 50}));
  ASSERT_TRUE(loadNormalMapSprite(path.c_str(), 1));
  const std::vector<uint8_t> texels = textureTexels(store().slot(1).texture, 4, 4);
  EXPECT_EQ((Rgba{texels[20], texels[21], texels[22], texels[23]}), (Rgba{127, 127, 255, 255}));
}

TEST_F(SpriteStoreTest, FontSlotsHaveNoTwinAndNearestFiltering) {
  const std::string path = writeBmp("font.bmp", 2, 2, std::vector<Colour>(4, Colour{1, 2, 3}));
  ASSERT_TRUE(store().loadImageSlot(firstFontSlot + 5, path.c_str(), store().fontColourKey, true));
  const SpriteSlot& slot = store().slot(firstFontSlot + 5);
  EXPECT_EQ(slot.mipmapTexture, 0u);
  EXPECT_EQ(textureParameter(slot.texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  // No normal map either: the colour survives.
  EXPECT_EQ(textureTexels(slot.texture, 2, 2)[0], 1);
}

TEST_F(SpriteStoreTest, KeyedPixelsBecomeTransparentAndTheKeyCanChange) {
  loadPicture(1, 2, 1, {keyColour, {0, 0, 0}});
  std::vector<uint8_t> texels = textureTexels(store().slot(1).texture, 2, 2);
  EXPECT_EQ(texels[3], 0);    // keyed
  EXPECT_EQ(texels[7], 255);  // black stays

  setTransparentColour(0);  // black, for sprites and fonts alike
  EXPECT_EQ(store().fontColourKey, 0);
  loadPicture(1, 2, 1, {keyColour, {0, 0, 0}});
  texels = textureTexels(store().slot(1).texture, 2, 2);
  EXPECT_EQ(texels[3], 255);
  EXPECT_EQ(texels[7], 0);
}

TEST_F(SpriteStoreTest, FailedLoadsLeaveTheSlotEmptyWithErrorCode3) {
  loadSolid(7, 4, 4, {1, 1, 1});
  loadAnimationStrip(writeBmp("strip.bmp", 4, 4, std::vector<Colour>(16, Colour{1, 1, 1})).c_str(), 7, 2, 2);
  const std::string missing = writeBmp("x.bmp", 1, 1, {{0, 0, 0}}) + "-missing";
  const std::string notAPicture = files.write("notes.txt", {'h', 'i'});
  for (const std::string& name : {missing, notAPicture}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(loadSprite(name.c_str(), 7));
    EXPECT_EQ(runtime.errorCode, 3);
    EXPECT_EQ(store().slot(7).width, 0);
    EXPECT_EQ(store().slot(7).texture, 0u);
    EXPECT_EQ(store().slot(7).frameWidth, 2);  // the frame size outlives the picture
  }
  loadSolid(7, 1, 1, {1, 1, 1});
  EXPECT_EQ(runtime.errorCode, 0);
  // Slots outside the table are refused without touching anything.
  EXPECT_FALSE(loadSprite(missing.c_str(), 65536));
  EXPECT_FALSE(loadSprite(missing.c_str(), -1));
}

TEST_F(SpriteStoreTest, FindFreeSpriteSkipsUsedSlotsAndFontSlots) {
  EXPECT_EQ(findFreeSprite(), 0);
  loadSolid(0, 1, 1, {1, 1, 1});
  EXPECT_EQ(findFreeSprite(), 1);
  for (int32_t n = 0; n < firstFontSlot; ++n) store().slot(n).width = 1;
  EXPECT_EQ(findFreeSprite(), -1);
  for (int32_t n = 1; n < firstFontSlot; ++n) store().slot(n).width = 0;
  EXPECT_EQ(findFreeSprite(), 1);
}

TEST(BoxCollision, SharedPixelsCollideTouchingBoxesDoNot) {
  struct Case {
    int x1, y1, w1, h1, x2, y2, w2, h2, expected;
  };
  const Case cases[] = {
      {0, 0, 10, 10, 10, 0, 5, 5, 0},  // touching
      {0, 0, 10, 10, 9, 9, 5, 5, 1},   // corner pixel shared
      {5, 0, 0, 1, 5, 0, 1, 1, 1},     // width 0 covers column x
      {5, 0, 0, 1, 6, 0, 1, 1, 0},
      {10, 0, -3, 1, 8, 0, 1, 1, 1},  // width -3 covers 8..10
      {10, 0, -3, 1, 7, 0, 1, 1, 0},
      {0, 10, 1, -5, 0, 6, 1, 1, 1},  // height -5 covers 6..10
      {0, 10, 1, -5, 0, 5, 1, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(boxCollision(c.x1, c.y1, c.w1, c.h1, c.x2, c.y2, c.w2, c.h2), c.expected)
        << c.x1 << "," << c.y1 << "," << c.w1 << "," << c.h1 << " / " << c.x2 << "," << c.y2 << "," << c.w2 << ","
        << c.h2;
  }
}

TEST_F(SpriteStoreTest, SpritesCollideWhereBothAreOpaque) {
  loadSolid(1, 4, 4, {1, 1, 1});
  loadSolid(2, 4, 4, {2, 2, 2});
  // Slot 3: left half transparent (keyed), right half opaque.
  std::vector<Colour> half;
  for (int i = 0; i < 16; ++i) half.push_back(i % 4 < 2 ? keyColour : Colour{3, 3, 3});
  loadPicture(3, 4, 4, half);
  // Slot 4: 3 x 5 with one opaque pixel at its bottom-right corner, so the
  // masks' row and column order matter.
  std::vector<Colour> corner(15, keyColour);
  corner[14] = {4, 4, 4};
  loadPicture(4, 3, 5, corner);

  EXPECT_TRUE(spriteCollision(1, 0, 0, 2, 3, 3));
  EXPECT_FALSE(spriteCollision(1, 0, 0, 2, 4, 0));  // touching edges
  EXPECT_FALSE(spriteCollision(1, 0, 0, 2, 0, 4));
  EXPECT_FALSE(spriteCollision(1, 0, 0, 3, 2, 0));  // overlap only on the transparent half
  EXPECT_TRUE(spriteCollision(1, 0, 0, 3, 1, 0));
  EXPECT_TRUE(spriteCollision(4, 10, 10, 1, 12, 14));  // the corner pixel at (12, 14)
  EXPECT_FALSE(spriteCollision(4, 10, 10, 1, 13, 14));
  EXPECT_FALSE(spriteCollision(4, 10, 10, 1, 12, 15));
  EXPECT_FALSE(spriteCollision(4, 10, 10, 1, 8, 10));  // overlaps transparent pixels only
  EXPECT_FALSE(spriteCollision(1, 0, 0, 9, 0, 0));     // empty slot
  EXPECT_FALSE(spriteCollision(1, 0, 0, 70000, 0, 0));
}

TEST_F(SpriteStoreTest, AnimationFramesCollideAtTheirOwnPlaceInTheStrip) {
  // A 130 x 28 strip of 13 x 14 frames (10 a row). Only frame 10, the first
  // of the second row, has an opaque pixel, in its top-left corner.
  std::vector<Colour> strip(130 * 28, keyColour);
  strip[14 * 130 + 0] = {5, 5, 5};
  ASSERT_TRUE(loadAnimationStrip(writeBmp("strip.bmp", 130, 28, strip).c_str(), 1, 13, 14));
  loadSolid(2, 1, 1, {1, 1, 1});
  EXPECT_TRUE(animationCollision(1, 10, 50, 50, 2, 0, 50, 50));
  EXPECT_FALSE(animationCollision(1, 10, 50, 50, 2, 0, 51, 50));
  EXPECT_FALSE(animationCollision(1, 0, 50, 50, 2, 0, 50, 50));
  EXPECT_FALSE(animationCollision(1, 9, 50, 50, 2, 0, 50, 50));

  // Frame 9 starts at (117, 0): an opaque pixel there.
  strip[117] = {6, 6, 6};
  ASSERT_TRUE(loadAnimationStrip(writeBmp("strip2.bmp", 130, 28, strip).c_str(), 1, 13, 14));
  EXPECT_TRUE(animationCollision(1, 9, 50, 50, 2, 0, 50, 50));

  // A strip narrower than its frames counts one frame a row.
  ASSERT_TRUE(loadAnimationStrip(writeBmp("narrow.bmp", 4, 8, std::vector<Colour>(32, Colour{1, 1, 1})).c_str(), 3,
                                 10, 4));
  EXPECT_TRUE(animationCollision(3, 1, 0, 0, 2, 0, 2, 2));   // frame 1: rows 4..7
  EXPECT_FALSE(animationCollision(3, 1, 0, 0, 2, 0, 5, 2));  // beyond the picture's width

  // Frames beyond the strip and negative frames find nothing.
  for (int frame : {-1, -30, 25, 2000000000}) EXPECT_FALSE(animationCollision(1, frame, 50, 50, 2, 0, 50, 50));
}

TEST_F(SpriteStoreTest, BackgroundFromAFileIsCutIntoTilesAndDrawn) {
  // 600 x 20: two 512-pixel tiles side by side.
  std::vector<Colour> wide(600 * 20, Colour{0, 0, 200});
  for (int y = 0; y < 20; ++y) wide[y * 600 + 0] = {200, 0, 0};
  ASSERT_TRUE(loadBackground(writeBmp("wide.bmp", 600, 20, wide).c_str()));
  const TileSet& set = store().tileSet(0);
  EXPECT_EQ(set.columns, 2);
  EXPECT_EQ(set.rows, 1);
  EXPECT_EQ(set.tileTextureWidth[8], 512);
  EXPECT_EQ(set.tileUsedHeight[0], 512);
  // Drawn at once, from the top left.
  EXPECT_EQ(pixel(0, 0), test::Rgba({200, 0, 0, 255}));
  EXPECT_EQ(pixel(1, 19), test::Rgba({0, 0, 200, 255}));
  EXPECT_EQ(pixel(1, 25), test::black);  // below the picture (past its colour-filled edge row)

  // A picture wider than 8 tiles keeps its first 8.
  ASSERT_TRUE(loadBackground(writeBmp("huge.bmp", 9 * 512 + 1, 1, std::vector<Colour>(9 * 512 + 1)).c_str()));
  EXPECT_EQ(store().tileSet(0).columns, 8);

  EXPECT_FALSE(loadBackground("no-such-background.png"));
  EXPECT_EQ(runtime.errorCode, 3);
  EXPECT_EQ(store().tileSet(0).columns, 0);
  EXPECT_EQ(store().tileSet(0).tileTexture[0], 0);
}

TEST_F(SpriteStoreTest, ScreenGrabbedAsBackgroundRedrawsTheSamePicture) {
  loadSolid(1, 10, 10, {0, 200, 0});
  drawSprite(1, 150, 110);  // the bottom-right corner of the window
  drawRectangle(0, 0, 3, 3, 0x0000C8);
  grabScreenAsBackground();
  const TileSet& set = store().tileSet(0);
  EXPECT_EQ(set.columns, 1);
  EXPECT_EQ(set.tileTextureWidth[0], 256);  // 128 doubled while below the window's 160
  EXPECT_EQ(set.tileUsedWidth[0], test::screenWidth);
  EXPECT_EQ(set.tileUsedHeight[0], test::screenHeight);

  glClear(GL_COLOR_BUFFER_BIT);
  drawTileSet(0);
  EXPECT_EQ(pixel(155, 115), test::Rgba({0, 200, 0, 255}));
  EXPECT_EQ(pixel(2, 2), test::Rgba({200, 0, 0, 255}));
  EXPECT_EQ(pixel(3, 3), test::black);
  clearBackground();
  EXPECT_EQ(store().tileSet(0).columns, 0);
}

TEST_F(SpriteStoreTest, BindingWithAndWithoutMultitexturing) {
  loadSolid(1, 2, 2, {1, 1, 1});
  loadSolid(2, 2, 2, {2, 2, 2});
  const SpriteSlot& a = store().slot(1);
  const SpriteSlot& b = store().slot(2);
  auto boundOn = [](GLenum unit) {
    glExtensions.glActiveTextureARB(unit);
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    const bool enabled = glIsEnabled(GL_TEXTURE_2D);
    glExtensions.glActiveTextureARB(GL_TEXTURE0_ARB);
    return enabled ? static_cast<uint32_t>(name) : 0u;
  };
  ASSERT_NE(glExtensions.glActiveTextureARB, nullptr);
  store().bindSlotTextures(1, 2, false, nullptr);  // B on unit 0, A on unit 1
  EXPECT_EQ(boundOn(GL_TEXTURE0_ARB), b.texture);
  EXPECT_EQ(boundOn(GL_TEXTURE1_ARB), a.texture);
  store().bindSlotTextures(1, -1, true, nullptr);
  EXPECT_EQ(boundOn(GL_TEXTURE0_ARB), a.mipmapTexture);
  EXPECT_EQ(boundOn(GL_TEXTURE1_ARB), 0u);
  const uint32_t names[3] = {0, 0, b.texture};
  store().bindSlotTextures(2, -1, false, names);
  EXPECT_EQ(boundOn(GL_TEXTURE0_ARB), b.texture);
  store().bindSlotTextures(-1, -1, false, nullptr);
  EXPECT_EQ(boundOn(GL_TEXTURE0_ARB), 0u);
  EXPECT_EQ(store().boundSlot(), -1);

  // Without the extension: slot A alone, and colour material when untextured.
  const auto activeTexture = glExtensions.glActiveTextureARB;
  glExtensions.glActiveTextureARB = nullptr;
  store().bindSlotTextures(1, 2, false, nullptr);
  GLint name = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  EXPECT_EQ(static_cast<uint32_t>(name), a.texture);
  store().bindSlotTextures(-1, -1, false, nullptr);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  glExtensions.glActiveTextureARB = activeTexture;
  glDisable(GL_COLOR_MATERIAL);
}

TEST_F(SpriteStoreTest, ClearingTheStoreDeletesEveryTexture) {
  loadSolid(1, 2, 2, {1, 1, 1});
  const uint32_t texture = store().slot(1).texture;
  const uint32_t twin = store().slot(1).mipmapTexture;
  ASSERT_TRUE(glIsTexture(texture));
  renderer.clearImageStore();
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_FALSE(glIsTexture(twin));
  EXPECT_EQ(store().slot(1).textureWidth, -1);
}

}  // namespace
}  // namespace vxl
