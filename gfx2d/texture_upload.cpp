/*
 * Turns a region of a decoded picture into OpenGL textures. buildTextureBuffer copies the region
 * into a zeroed power-of-two RGBA buffer with its rows flipped, and fillTransparentColours and
 * convertToNormalMap may then rework that buffer in place. uploadTexture sends the result as level
 * 0 of a fresh texture. For the mip-mapped twin, buildMipmapLevels shrinks the same buffer with
 * the halving and reduction steps and uploads each square level. The buffer is consumed by that
 * shrinking, so every use of its full size must come before it.
 */
#include "gfx2d/texture_upload.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "gfx2d/gl_state_cache.h"

namespace vxl {

// Starts at 2, so sides of 0 or 1 give 2. Otherwise it gives the next power of two at or above the
// side: 3 gives 4, 4 stays 4, 5 gives 8.
int32_t textureSideFor(int32_t side) {
  int32_t p = 2;
  while (p < side) p *= 2;
  return p;
}

bool buildTextureBuffer(const DecodedImage& image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t maxSide,
                        TextureBuffer& buffer) {
  // Zero sides are measured from (x, y) to the image edge. A region that starts past the edge then
  // gets a side below 1 and is refused.
  if (w == 0) w = image.width - x;
  if (h == 0) h = image.height - y;
  if (w < 1 || h < 1) return false;
  w = std::min(w, maxSide);
  h = std::min(h, maxSide);
  // Example: a whole 300 x 200 image gives a 512 x 256 buffer. Texels outside the copied region
  // stay zero, which is transparent black.
  buffer.width = textureSideFor(w);
  buffer.height = textureSideFor(h);
  buffer.texels.assign(static_cast<size_t>(buffer.width) * buffer.height * 4, 0);

  const int64_t lastColumn = std::min<int64_t>({int64_t{x} + w, image.width});
  const int64_t lastRow = std::min<int64_t>({int64_t{y} + h, image.height});
  // Copying starts at 0 and stops at the image edge, so parts of the region outside the picture
  // are left transparent.
  for (int64_t sy = std::max(y, 0); sy < lastRow; ++sy) {
    // Source row y lands in buffer row h - 1. In the 300 x 200 example, picture row 0 becomes
    // buffer row 199, and rows 200 to 255 stay empty.
    const int32_t row = h - 1 - static_cast<int32_t>(sy - y);
    for (int64_t sx = std::max(x, 0); sx < lastColumn; ++sx) {
      const uint8_t* from = image.pixel(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
      std::copy(from, from + 4, buffer.texel(static_cast<int32_t>(sx - x), row));
    }
  }
  return true;
}

void fillTransparentColours(TextureBuffer& buffer) {
  const int32_t p = buffer.width, q = buffer.height;
  // Only opaque-ish texels are read and only fully transparent ones are
  // written, so filling in place gives the same result as from a copy.
  for (int32_t row = 0; row < q; ++row) {
    for (int32_t column = 0; column < p; ++column) {
      uint8_t* texel = buffer.texel(column, row);
      if (texel[3] != 0) continue;
      int32_t count = 0, sum[3] = {0, 0, 0};
      for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t c = column + dx, r = row + dy;
          // Only the eight surrounding texels count. Texels in the outermost columns and rows are
          // never read as neighbours.
          if ((dx == 0 && dy == 0) || c < 1 || c > p - 2 || r < 1 || r > q - 2) continue;
          const uint8_t* neighbour = buffer.texel(c, r);
          if (neighbour[3] == 0) continue;
          ++count;
          for (int i = 0; i < 3; ++i) sum[i] += neighbour[i];
        }
      }
      // Alpha is left at 0, so the texel stays invisible; only its colour changes, for filtering
      // to blend. With no opaque neighbour the colour becomes black.
      for (int i = 0; i < 3; ++i) texel[i] = count == 0 ? 0 : static_cast<uint8_t>(sum[i] / count);
    }
  }
}

void convertToNormalMap(TextureBuffer& buffer) {
  const int32_t p = buffer.width, q = buffer.height;
  // Each output reads its eight neighbours, so results go to a separate array and replace the
  // texels only at the end.
  std::vector<uint8_t> converted(buffer.texels.size());
  auto height = [&](int32_t column, int32_t row) {
    // The height comes from the blue channel, and the modulo wraps neighbours across the edges,
    // which suits the repeating wrap mode.
    return buffer.texel((column + p) % p, (row + q) % q)[2] / 255.0f;
  };
  for (int32_t j = 0; j < q; ++j) {
    for (int32_t i = 0; i < p; ++i) {
      const float a = height(i - 1, j + 1), b = height(i, j + 1), c = height(i + 1, j + 1);
      const float d = height(i - 1, j - 1), e = height(i, j - 1), f = height(i + 1, j - 1);
      const float g = height(i - 1, j), h = height(i + 1, j);
      // Neighbours are weighted 1, 2, 1, giving the slope left minus right in nx and row j + 1
      // minus row j - 1 in ny.
      const float nx = (a + d + 2 * g) - (c + f + 2 * h);
      const float ny = (a + 2 * b + c) - (d + 2 * e + f);
      const float s = 1.0f / std::sqrt(nx * nx + ny * ny + 1.0f);
      uint8_t* out = &converted[(static_cast<size_t>(j) * p + i) * 4];
      out[0] = static_cast<uint8_t>((nx * s + 1) / 2 * 255);
      out[1] = static_cast<uint8_t>((ny * s + 1) / 2 * 255);
      out[2] = static_cast<uint8_t>((s + 1) / 2 * 255);
      out[3] = buffer.texel(i, j)[3];
    }
  }
  buffer.texels.swap(converted);
}

// The reductions write each new texel at an index no later texel still needs
// to read, so they work in place.
void halveWidth(TextureBuffer& buffer) {
  const int32_t m = buffer.width / 2;
  for (int32_t r = 0; r < buffer.height; ++r) {
    for (int32_t c = 0; c < m; ++c) {
      const uint8_t* a = buffer.texel(2 * c, r);
      const uint8_t* b = a + 4;
      uint8_t* out = &buffer.texels[(static_cast<size_t>(r) * m + c) * 4];
      // Truncating average of the two texels side by side, alpha included.
      for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
    }
  }
  buffer.width = m;
  buffer.texels.resize(static_cast<size_t>(m) * buffer.height * 4);
}

void halveHeight(TextureBuffer& buffer) {
  const int32_t m = buffer.height / 2;
  for (int32_t r = 0; r < m; ++r) {
    for (int32_t c = 0; c < buffer.width; ++c) {
      const uint8_t* a = buffer.texel(c, 2 * r);
      const uint8_t* b = buffer.texel(c, 2 * r + 1);
      uint8_t* out = &buffer.texels[(static_cast<size_t>(r) * buffer.width + c) * 4];
      for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
    }
  }
  buffer.height = m;
  buffer.texels.resize(static_cast<size_t>(m) * buffer.width * 4);
}

// n x n to m x m, m = n / 2. The lower samples are taken two rows down and
// the outermost column and row fall back to fewer samples.
void reduceSquareLevel(TextureBuffer& buffer) {
  const int32_t m = buffer.width / 2;
  for (int32_t r = 0; r < m; ++r) {
    for (int32_t c = 0; c < m; ++c) {
      // The width is set to m only after the loop, so texel() still indexes the old n-wide layout
      // while out uses m.
      const uint8_t* a = buffer.texel(2 * c, 2 * r);
      const uint8_t* b = a + 4;
      const bool inColumn = c < m - 1, inRow = r < m - 1;
      const uint8_t* cc = inRow ? buffer.texel(2 * c, 2 * r + 2) : a;
      const uint8_t* d = inRow ? cc + 4 : a;
      uint8_t* out = &buffer.texels[(static_cast<size_t>(r) * m + c) * 4];
      for (int i = 0; i < 4; ++i) {
        int value = a[i];
        if (inColumn && inRow) {
          // The weights are a 4, b 2, d 2 and cc 1, where d is the texel right of cc. For example,
          // a 90, b 60, d 30, cc 0 gives 540 / 9 = 60.
          value = (4 * a[i] + 2 * b[i] + 2 * d[i] + cc[i]) / 9;
        } else if (inColumn) {
          // The last row has no lower samples, and the last column has no right-hand ones. In a 2
          // x 2 level both apply, so the 1 x 1 result is its top-left texel.
          value = (2 * a[i] + b[i]) / 3;
        } else if (inRow) {
          value = (2 * a[i] + cc[i]) / 3;
        }
        out[i] = static_cast<uint8_t>(value);
      }
    }
  }
  buffer.width = buffer.height = m;
  buffer.texels.resize(static_cast<size_t>(m) * m * 4);
}

int32_t maxTextureSize() {
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  // A query that returns 0 still gives 2, which keeps textureSideFor and the loops above working.
  return std::clamp<int32_t>(size, 2, maxTextureSide);
}

void uploadedSizes(const DecodedImage& image, int32_t& width, int32_t& height, int32_t& textureWidth,
                   int32_t& textureHeight) {
  // Mirrors buildTextureBuffer for a whole-image upload: each side is cut to the limit, then
  // padded.
  const int32_t limit = maxTextureSize();
  width = std::min(image.width, limit);
  height = std::min(image.height, limit);
  textureWidth = textureSideFor(width);
  textureHeight = textureSideFor(height);
}

namespace {

void setUnpackState() {
  // RGBA rows are multiples of four bytes, so alignment 4 with no row length or skips reads the
  // buffer tightly packed from its start.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

// Leaves the new texture bound, so the glTexImage2D calls that follow fill it.
void replaceTexture(uint32_t& name, GLint magnification, GLint minification) {
  if (name != 0) glDeleteTextures(1, &name);
  GLuint fresh = 0;
  glGenTextures(1, &fresh);
  name = fresh;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnification);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minification);
}

}  // namespace

bool uploadTexture(const DecodedImage& image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t& textureName,
                   uint32_t* mipmapTextureName, bool makeNormalMap, bool nearest) {
  TextureBuffer buffer;
  if (!buildTextureBuffer(image, x, y, w, h, maxTextureSize(), buffer)) return false;
  // Nearest sampling never blends a transparent texel's colour into its neighbours, so the fill is
  // needed only for linear filtering.
  if (!nearest) fillTransparentColours(buffer);

  syncDrawingState();  // the binding changes behind the drawing state
  setUnpackState();
  const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
  replaceTexture(textureName, filter, filter);
  // Runs after the fill, so the filled colours' blue channel is read as height. The mipmap twin
  // below is then a normal map as well.
  if (makeNormalMap) convertToNormalMap(buffer);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, buffer.width, buffer.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               buffer.texels.data());

  if (mipmapTextureName != nullptr) {
    // Rebinding here comes only after level 0 of textureName is uploaded. The twin's levels then
    // go to this texture.
    replaceTexture(*mipmapTextureName, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR);
    // The buffer is reduced in place, so this must stay last. For example, 512 x 256 becomes 256 x
    // 256 and gives levels 0 to 8, from 256 down to 1.
    buildMipmapLevels(buffer, [](int32_t level, int32_t side, const uint8_t* texels) {
      glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    });
  }
  return true;
}

// Repeats setUnpackState and replaceTexture by hand, but with no old name to delete.
uint32_t createPlainTexture(int32_t width, int32_t height, const void* rgbaPixels) {
  GLuint name = 0;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgbaPixels);
  return name;
}

}  // namespace vxl
