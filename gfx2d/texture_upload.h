#pragma once
// How a decoded picture becomes an OpenGL texture: padded to powers of two,
// flipped so that texture row 0 is the picture's bottom row, transparent
// texels coloured from their neighbours (so filtering at the edges does not
// bleed black), optionally turned into a normal map, optionally with a
// mip-mapped twin.

#include <cstdint>
#include <vector>

#include "gfx2d/decoded_image.h"

namespace vxl {

// Sides are kept within what the slots' 16-bit size fields can hold.
constexpr int32_t maxTextureSide = 16384;

// 1 doubled until it reaches `side`, doubled at least once.
int32_t textureSideFor(int32_t side);

// The padded RGBA texels of one upload, texture row 0 first.
struct TextureBuffer {
  int32_t width = 0;   // P, a power of two
  int32_t height = 0;  // Q
  std::vector<uint8_t> texels;
  uint8_t* texel(int32_t column, int32_t row) { return &texels[(static_cast<size_t>(row) * width + column) * 4]; }
};

// The w x h region of `image` at (x, y), w = 0 and h = 0 reaching the right
// and bottom edges, sides cut to `maxSide`. False for an empty region.
bool buildTextureBuffer(const DecodedImage& image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t maxSide,
                        TextureBuffer& buffer);
void fillTransparentColours(TextureBuffer& buffer);
void convertToNormalMap(TextureBuffer& buffer);
// Reduces the buffer level by level, calling `level(index, side, texels)`
// for each square level from the smaller side down to 1 x 1.
template <typename LevelSink>
void buildMipmapLevels(TextureBuffer& buffer, LevelSink&& level);
void halveWidth(TextureBuffer& buffer);
void halveHeight(TextureBuffer& buffer);
void reduceSquareLevel(TextureBuffer& buffer);

template <typename LevelSink>
void buildMipmapLevels(TextureBuffer& buffer, LevelSink&& level) {
  while (buffer.width > buffer.height) halveWidth(buffer);
  while (buffer.height > buffer.width) halveHeight(buffer);
  for (int32_t index = 0;; ++index) {
    level(index, buffer.width, buffer.texels.data());
    if (buffer.width == 1) return;
    reduceSquareLevel(buffer);
  }
}

// The largest side the current context accepts, within maxTextureSide.
int32_t maxTextureSize();

// Makes a texture of the region (see buildTextureBuffer), deleting the old
// one in `textureName`; with `mipmapTextureName` also the mip-mapped twin.
// False only for an empty region, which creates nothing.
bool uploadTexture(const DecodedImage& image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t& textureName,
                   uint32_t* mipmapTextureName, bool makeNormalMap, bool nearest);

// A new width x height RGBA texture, wrapping and filtered linearly like
// every sprite texture, left bound to unit 0; `rgbaPixels` null leaves the
// contents undefined (a target for copies). The caller syncs the 2D state.
uint32_t createPlainTexture(int32_t width, int32_t height, const void* rgbaPixels);

// The sides an upload of the whole image produces (after cutting).
void uploadedSizes(const DecodedImage& image, int32_t& width, int32_t& height, int32_t& textureWidth,
                   int32_t& textureHeight);

}  // namespace vxl
