// Background tile sets: pictures larger than one texture, cut into square
// tiles, either from a file or copied from the window.

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

#include "gfx2d/gl_state_cache.h"
#include "gfx2d/sprite_store.h"
#include "gfx2d/texture_upload.h"

namespace vxl {

namespace {

// File tiles are cut at this side, or smaller when the context's limit is lower.
constexpr int32_t largestFileTile = 512;
// For an 800 x 600 window the side doubles from 128 to 1024, giving one tile. With a 512 limit it
// gives 2 x 2 tiles instead.
constexpr int32_t smallestScreenTile = 128;

// Column-major: tiles of one column are consecutive.
int tileIndex(int32_t column, int32_t row) { return column * tilesPerSide + row; }

void setTileSizes(TileSet& set, int index, int32_t side, int32_t usedWidth, int32_t usedHeight) {
  set.tileTextureWidth[index] = side;
  set.tileTextureHeight[index] = side;
  set.tileUsedWidth[index] = usedWidth;
  set.tileUsedHeight[index] = usedHeight;
}

}  // namespace

void SpriteStore::clearTileSet(int32_t n) {
  if (n < 0 || n >= tileSetCount) return;
  TileSet& set = tileSets_[n];
  // Every tile made is deleted, also those of a load that failed half-way.
  for (int i = 0; i < tilesPerSide * tilesPerSide; ++i) {
    uint32_t name = static_cast<uint32_t>(set.tileTexture[i]);
    deleteTexture(name);
  }
  // Zeroes every name, size and count, so the set reads as empty.
  std::memset(&set, 0, sizeof set);
}

bool SpriteStore::loadTileSet(int32_t n, const char* path) {
  if (n < 0 || n >= tileSetCount) return false;
  DecodedImage image;
  // Decoding comes before clearTileSet, so a file that fails to decode leaves the old set in
  // place.
  if (!decodeAnyImage(image, path, noColourKey)) return false;
  const int32_t side = std::min(maxTextureSize(), largestFileTile);
  clearTileSet(n);
  TileSet& set = tileSets_[n];
  int32_t rows = 0;
  for (int32_t y = 0, r = 0; y < image.height && r < tilesPerSide; y += side, ++r) {
    int32_t tilesInRow = 0;
    for (int32_t x = 0, c = 0; x < image.width && c < tilesPerSide; x += side, ++c) {
      const int index = tileIndex(c, r);
      // Stored back straight away, even on failure, so clearTileSet can later delete every tile
      // made.
      uint32_t name = static_cast<uint32_t>(set.tileTexture[index]);
      // The region is always side x side. A tile at the picture's edge keeps its full side as used
      // size, and the part past the image stays transparent.
      const bool uploaded = uploadTexture(image, x, y, side, side, name, nullptr, false, false);
      set.tileTexture[index] = static_cast<int32_t>(name);
      if (!uploaded) return false;  // rows stays 0: the set counts as empty
      setTileSizes(set, index, side, side, side);
      tilesInRow = c + 1;
    }
    // The widest row sets the column count.
    set.columns = std::max(set.columns, tilesInRow);
    rows = r + 1;
  }
  set.rows = rows;
  return true;
}

void SpriteStore::grabScreenTiles(int32_t n, int32_t windowWidth, int32_t windowHeight) {
  if (n < 0 || n >= tileSetCount || windowWidth <= 0 || windowHeight <= 0) return;
  const int32_t limit = maxTextureSize();
  int32_t side = smallestScreenTile;
  while (side < std::max(windowWidth, windowHeight) && side < limit) side *= 2;

  // The copy reads what has been drawn; the bindings change behind the
  // drawing state.
  syncDrawingState();
  TileSet& set = tileSets_[n];
  int32_t columns = 0, rows = 0;
  for (int32_t y = 0, r = 0; y < windowHeight && r < tilesPerSide; y += side, ++r) {
    for (int32_t x = 0, c = 0; x < windowWidth && c < tilesPerSide; x += side, ++c) {
      const int index = tileIndex(c, r);
      uint32_t name = static_cast<uint32_t>(set.tileTexture[index]);
      // A tile of the same side is reused and simply overwritten. Otherwise its texture is
      // replaced by an empty side x side one.
      if (name != 0 && set.tileTextureWidth[index] == side && set.tileTextureHeight[index] == side) {
        glBindTexture(GL_TEXTURE_2D, name);
      } else {
        deleteTexture(name);
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        set.tileTexture[index] = static_cast<int32_t>(name);
      }
      const int32_t usedWidth = std::min(side, windowWidth - x);
      const int32_t usedHeight = std::min(side, windowHeight - y);
      // The framebuffer counts rows from the bottom, so window row y is read from windowHeight - y
      // - usedHeight. For a 600-high window with side 512, row 0 reads from 88 and row 1 from 0
      // with height 88.
      glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, windowHeight - y - usedHeight, usedWidth, usedHeight);
      setTileSizes(set, index, side, usedWidth, usedHeight);
      columns = std::max(columns, c + 1);
    }
    rows = r + 1;
  }
  set.columns = columns;
  set.rows = rows;
}

}  // namespace vxl
