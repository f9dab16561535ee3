#pragma once
// The renderer's image store: 65,536 numbered sprite slots (the last 32 hold
// fonts), their collision masks, the 8 background tile sets and the colour
// keys. Textures are deleted only while the GL context is alive.

#include <cstdint>
#include <memory>

#include "gfx2d/decoded_image.h"

namespace vxl {

constexpr int32_t spriteSlotCount = 65536;
constexpr int32_t firstFontSlot = 65504;  // font n lives in slot 65,504 + n
constexpr int32_t fontSlotCount = 32;
constexpr int32_t tileSetCount = 8;
constexpr int32_t tilesPerSide = 8;  // larger pictures and windows are cut to 8 x 8 tiles

constexpr int32_t defaultSpriteColourKey = 0x008000FF;  // red 255, green 0, blue 128
constexpr int32_t defaultFontColourKey = 0;

inline bool isSlotNumber(int32_t slot) { return slot >= 0 && slot < spriteSlotCount; }

struct SpriteSlot {
  uint32_t texture;        // 0 = none
  uint32_t mipmapTexture;  // mip-mapped twin; font slots have none
  int16_t textureWidth;    // power of two >= 2; -1 when empty
  int16_t textureHeight;
  int16_t width;  // 0 = slot empty
  int16_t height;
  int16_t frameWidth;  // animation strip frame size; 0 = not a strip
  int16_t frameHeight;
};

// Tile (column c, row r) is entry c x 8 + r.
struct TileSet {
  int32_t tileTexture[64];
  int32_t tileTextureWidth[64];
  int32_t tileTextureHeight[64];
  int32_t tileUsedWidth[64];
  int32_t tileUsedHeight[64];
  int32_t columns;
  int32_t rows;
};

class SpriteStore {
 public:
  // `contextAlive` is the renderer's flag gating texture deletion.
  explicit SpriteStore(const bool* contextAlive);
  ~SpriteStore();
  SpriteStore(const SpriteStore&) = delete;
  SpriteStore& operator=(const SpriteStore&) = delete;

  SpriteSlot& slot(int32_t n) { return slots_[n]; }
  const SpriteSlot& slot(int32_t n) const { return slots_[n]; }
  TileSet& tileSet(int32_t n) { return tileSets_[n]; }

  // Clears the slot, decodes the file (BMP, PNG, JPEG) and uploads it.
  // Sprite slots get a mip-mapped twin and linear filtering; font slots
  // neither. False when the file does not decode; the slot stays empty.
  bool loadImageSlot(int32_t slot, const char* path, int32_t colourKey, bool makeNormalMap);
  void clearSlot(int32_t slot);
  // Frees the slot's collision mask, for pictures changed in place.
  void dropCollisionMask(int32_t slot);
  int32_t findFreeSprite() const;

  // Binds slot textures for drawing (see the binding rules in
  // bind_slot_textures.cpp); a negative slot A means untextured drawing.
  void bindSlotTextures(int32_t slotA, int32_t slotB, bool useMipmap, const uint32_t* names);
  int32_t boundSlot() const { return boundA_; }

  bool loadTileSet(int32_t set, const char* path);
  void grabScreenTiles(int32_t set, int32_t windowWidth, int32_t windowHeight);
  void clearTileSet(int32_t set);

  // Every slot and every tile set (window closing, context re-creation).
  void clearAll();

  // Collision tests of sprites placed at screen positions, y downwards.
  bool spriteCollision(int32_t s1, int32_t x1, int32_t y1, int32_t s2, int32_t x2, int32_t y2);
  bool animationCollision(int32_t s1, int32_t f1, int32_t x1, int32_t y1, int32_t s2, int32_t f2, int32_t x2,
                          int32_t y2);

  int32_t spriteColourKey = defaultSpriteColourKey;
  int32_t fontColourKey = defaultFontColourKey;

 private:
  void deleteTexture(uint32_t& name);
  const uint8_t* collisionMask(int32_t slot);
  static constexpr int32_t wholePicture = -1;  // frame standing for the whole picture
  bool framesCollide(int32_t s1, int32_t f1, int32_t x1, int32_t y1, int32_t s2, int32_t f2, int32_t x2, int32_t y2);
  bool maskTest(int32_t s1, int64_t p1x, int64_t p1y, int32_t s2, int64_t p2x, int64_t p2y, int64_t left,
                int64_t right, int64_t top, int64_t bottom);

  const bool* contextAlive_;
  std::unique_ptr<SpriteSlot[]> slots_;
  std::unique_ptr<std::unique_ptr<uint8_t[]>[]> masks_;
  std::unique_ptr<TileSet[]> tileSets_;
  int32_t boundA_ = -1;
  int32_t boundB_ = -1;
  bool boundMipmap_ = false;
};

// 1 when the boxes share at least one pixel column and one pixel row. A box
// covers x .. x + w - 1 for w > 0, x + w + 1 .. x for w < 0, x alone for 0.
int32_t boxesOverlap(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2, int32_t h2);

}  // namespace vxl
