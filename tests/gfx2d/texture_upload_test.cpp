// The texture upload rules on the CPU side: padding, flip, colour fill,
// normal map and the mip-map chain.

#include <gtest/gtest.h>

#include <array>

#include "gfx2d/texture_upload.h"

namespace vxl {
namespace {

using Rgba = std::array<uint8_t, 4>;

DecodedImage pictureOf(int w, int h, const std::vector<Rgba>& pixels) {
  DecodedImage image;
  uint8_t* out = image.prepare(w, h);
  for (const Rgba& p : pixels) out = std::copy(p.begin(), p.end(), out);
  return image;
}

Rgba texelAt(TextureBuffer& buffer, int column, int row) {
  const uint8_t* t = buffer.texel(column, row);
  return {t[0], t[1], t[2], t[3]};
}

TEST(TextureUpload, SidesArePowersOfTwoDoubledAtLeastOnce) {
  const std::pair<int, int> cases[] = {{1, 2}, {2, 2}, {3, 4}, {13, 16}, {14, 16}, {64, 64}, {65, 128}};
  for (auto [side, expected] : cases) EXPECT_EQ(textureSideFor(side), expected) << side;
}

TEST(TextureUpload, PicturesArePaddedAndFlipped) {
  const Rgba a{1, 1, 1, 255}, b{2, 2, 2, 255}, c{3, 3, 3, 255}, d{4, 4, 4, 255}, e{5, 5, 5, 255}, f{6, 6, 6, 255};
  const DecodedImage image = pictureOf(3, 2, {a, b, c, d, e, f});  // top row a b c
  TextureBuffer buffer;
  ASSERT_TRUE(buildTextureBuffer(image, 0, 0, 0, 0, maxTextureSide, buffer));
  EXPECT_EQ(buffer.width, 4);
  EXPECT_EQ(buffer.height, 2);
  EXPECT_EQ(texelAt(buffer, 0, 1), a);  // the top row is texture row h - 1
  EXPECT_EQ(texelAt(buffer, 2, 1), c);
  EXPECT_EQ(texelAt(buffer, 0, 0), d);
  EXPECT_EQ(texelAt(buffer, 3, 0), (Rgba{0, 0, 0, 0}));  // padding

  // A region: w = 0 and h = 0 reach the edges; the region's top row goes up.
  ASSERT_TRUE(buildTextureBuffer(image, 1, 1, 0, 0, maxTextureSide, buffer));
  EXPECT_EQ(buffer.width, 2);
  EXPECT_EQ(texelAt(buffer, 0, 0), e);
  EXPECT_EQ(texelAt(buffer, 1, 0), f);
  // A region reaching past the picture is transparent there.
  ASSERT_TRUE(buildTextureBuffer(image, 2, 0, 4, 4, maxTextureSide, buffer));
  EXPECT_EQ(texelAt(buffer, 0, 3), c);
  EXPECT_EQ(texelAt(buffer, 1, 3), (Rgba{0, 0, 0, 0}));

  EXPECT_FALSE(buildTextureBuffer(image, 3, 0, 0, 0, maxTextureSide, buffer));  // nothing right of the edge
  EXPECT_FALSE(buildTextureBuffer(image, 0, 0, -1, 1, maxTextureSide, buffer));
}

TEST(TextureUpload, LargePicturesAreCutFromTheTopLeft) {
  std::vector<Rgba> pixels(5 * 3, Rgba{9, 9, 9, 255});
  pixels[0] = {7, 7, 7, 255};
  const DecodedImage image = pictureOf(5, 3, pixels);
  TextureBuffer buffer;
  ASSERT_TRUE(buildTextureBuffer(image, 0, 0, 0, 0, 2, buffer));
  EXPECT_EQ(buffer.width, 2);
  EXPECT_EQ(buffer.height, 2);
  EXPECT_EQ(texelAt(buffer, 0, 1), (Rgba{7, 7, 7, 255}));
}

TEST(TextureUpload, TransparentTexelsTakeTheColourOfInnerNeighbours) {
  TextureBuffer buffer;
  buffer.width = buffer.height = 4;
  buffer.texels.assign(4 * 4 * 4, 0);
  auto set = [&](int c, int r, Rgba v) { std::copy(v.begin(), v.end(), buffer.texel(c, r)); };
  set(1, 1, {100, 0, 0, 255});
  set(2, 1, {0, 200, 0, 10});
  set(3, 3, {50, 50, 50, 255});  // on the border: never counted
  fillTransparentColours(buffer);
  EXPECT_EQ(texelAt(buffer, 1, 2), (Rgba{50, 100, 0, 0}));  // both inner ones, averaged
  EXPECT_EQ(texelAt(buffer, 0, 0), (Rgba{100, 0, 0, 0}));
  EXPECT_EQ(texelAt(buffer, 3, 0), (Rgba{0, 200, 0, 0}));
  EXPECT_EQ(texelAt(buffer, 2, 3), (Rgba{0, 0, 0, 0}));  // only the border texel nearby
  EXPECT_EQ(texelAt(buffer, 3, 3), (Rgba{50, 50, 50, 255}));
  EXPECT_EQ(texelAt(buffer, 1, 1), (Rgba{100, 0, 0, 255}));  // opaque texels are left alone
}

TEST(TextureUpload, NormalMapsFollowTheBlueHeightField) {
  TextureBuffer buffer;
  buffer.width = buffer.height = 4;
  buffer.texels.assign(4 * 4 * 4, 0);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) buffer.texel(c, r)[3] = 77;
  }
  TextureBuffer flat = buffer;
  convertToNormalMap(flat);
  EXPECT_EQ(texelAt(flat, 2, 2), (Rgba{127, 127, 255, 77}));

  // Blue rising to the right (wrapping at the edges): at column 1 the left
  // neighbours are lower, so the normal leans left (red below the middle).
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) buffer.texel(c, r)[2] = static_cast<uint8_t>(c * 85);
  }
  convertToNormalMap(buffer);
  const Rgba n = texelAt(buffer, 1, 1);
  // nx = -8/3, ny = 0, s = 3 / sqrt(73): red 8.1, green 127.5, blue 172.3.
  EXPECT_EQ(n[0], 8);
  EXPECT_EQ(n[1], 127);
  EXPECT_EQ(n[2], 172);
  EXPECT_EQ(n[3], 77);
}

TEST(TextureUpload, MipmapChainStartsAtTheSmallerSideWithItsOddAverages) {
  // 8 x 2: the width is halved twice by pairs, then 2 x 2 and 1 x 1 follow.
  TextureBuffer buffer;
  buffer.width = 8;
  buffer.height = 2;
  for (int i = 0; i < 16; ++i) buffer.texels.insert(buffer.texels.end(), {uint8_t(i * 10), 0, 0, 255});
  std::vector<std::pair<int, std::vector<uint8_t>>> levels;
  buildMipmapLevels(buffer, [&](int32_t level, int32_t side, const uint8_t* texels) {
    EXPECT_EQ(level, static_cast<int32_t>(levels.size()));
    levels.push_back({side, std::vector<uint8_t>(texels, texels + side * side * 4)});
  });
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].first, 2);
  // Row 0: 0 10 20 30 | 40 50 60 70 -> pairs 5 25 45 65 -> pairs 15 55.
  EXPECT_EQ(levels[0].second[0], 15);
  EXPECT_EQ(levels[0].second[4], 55);
  // 2 x 2 to 1 x 1: the last column and row, so A alone.
  EXPECT_EQ(levels[1].first, 1);
  EXPECT_EQ(levels[1].second[0], 15);

  // 4 x 4 to 2 x 2 with distinct values per texel (red = 10 c + 100 r / 4):
  // inner texel (0, 0) weighs A, B, C (two rows down) and D as 4, 2, 1, 2.
  TextureBuffer square;
  square.width = square.height = 4;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) square.texels.insert(square.texels.end(), {uint8_t(10 * c + 25 * r), 0, 0, 0});
  }
  reduceSquareLevel(square);
  ASSERT_EQ(square.width, 2);
  const int a = 0, b = 10, cBelow = 50, d = 60;
  EXPECT_EQ(square.texel(0, 0)[0], (4 * a + 2 * b + 2 * d + cBelow) / 9);
  EXPECT_EQ(square.texel(1, 0)[0], (2 * 20 + 70) / 3);  // last column: A (2, 0) and C (2, 2)
  EXPECT_EQ(square.texel(0, 1)[0], (2 * 50 + 60) / 3);  // last row: A (0, 2) and B (1, 2)
  EXPECT_EQ(square.texel(1, 1)[0], 70);                 // corner: A (2, 2)
}

}  // namespace
}  // namespace vxl
