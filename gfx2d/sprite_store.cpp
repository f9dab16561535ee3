#include "gfx2d/sprite_store.h"

#include <GL/gl.h>

#include <cstring>

#include "gfx2d/gl_state_cache.h"
#include "gfx2d/texture_upload.h"

namespace vxl {

namespace {

void resetSlotSizes(SpriteSlot& slot) {
  slot.textureWidth = slot.textureHeight = -1;
  slot.width = slot.height = 0;
}

}  // namespace

SpriteStore::SpriteStore(const bool* contextAlive)
    : contextAlive_(contextAlive),
      slots_(new SpriteSlot[spriteSlotCount]()),
      masks_(new std::unique_ptr<uint8_t[]>[spriteSlotCount]),
      tileSets_(new TileSet[tileSetCount]()) {
  for (int32_t n = 0; n < spriteSlotCount; ++n) resetSlotSizes(slots_[n]);
}

SpriteStore::~SpriteStore() = default;

void SpriteStore::deleteTexture(uint32_t& name) {
  if (name != 0 && contextAlive_ != nullptr && *contextAlive_) {
    // Batched quads may still need it, and a bound name reverts to 0.
    syncDrawingState();
    glDeleteTextures(1, &name);
  }
  name = 0;
}

void SpriteStore::clearSlot(int32_t n) {
  if (!isSlotNumber(n)) return;
  SpriteSlot& slot = slots_[n];
  deleteTexture(slot.texture);
  deleteTexture(slot.mipmapTexture);
  resetSlotSizes(slot);  // the frame size stays for the next load
  masks_[n].reset();
}

bool SpriteStore::loadImageSlot(int32_t n, const char* path, int32_t colourKey, bool makeNormalMap) {
  if (!isSlotNumber(n)) return false;
  clearSlot(n);
  DecodedImage image;
  if (!decodeAnyImage(image, path, colourKey) || image.width == 0 || image.height == 0) return false;

  SpriteSlot& slot = slots_[n];
  const bool fontSlot = n >= firstFontSlot;
  if (!uploadTexture(image, 0, 0, 0, 0, slot.texture, fontSlot ? nullptr : &slot.mipmapTexture,
                     fontSlot ? false : makeNormalMap, fontSlot)) {
    return false;
  }
  // The sizes of what was uploaded: a picture beyond the texture limit is
  // cut from its top-left corner, and the record describes the cut.
  int32_t width, height, textureWidth, textureHeight;
  uploadedSizes(image, width, height, textureWidth, textureHeight);
  slot.width = static_cast<int16_t>(width);
  slot.height = static_cast<int16_t>(height);
  slot.textureWidth = static_cast<int16_t>(textureWidth);
  slot.textureHeight = static_cast<int16_t>(textureHeight);
  return true;
}

void SpriteStore::dropCollisionMask(int32_t n) {
  if (isSlotNumber(n)) masks_[n].reset();
}

int32_t SpriteStore::findFreeSprite() const {
  for (int32_t n = 0; n < firstFontSlot; ++n)
    if (slots_[n].width == 0) return n;
  return -1;
}

void SpriteStore::clearAll() {
  for (int32_t n = 0; n < spriteSlotCount; ++n) clearSlot(n);
  for (int32_t set = 0; set < tileSetCount; ++set) clearTileSet(set);
}

}  // namespace vxl
