// The load, query and collision commands over the sprite store.

#include <GL/gl.h>

#include <algorithm>
#include <string>

#include <vxl/gfx2d.h>

#include "core/errors.h"
#include "core/renderer.h"
#include "core/runtime_state.h"
#include "files/pack_resolver.h"
#include "gfx2d/drawing_state.h"
#include "gfx2d/quad_batch.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

// The error code every failed load in this file sets, whether the renderer is missing, the context
// is gone, the slot number is out of range or the file cannot be resolved or decoded.
constexpr int32_t noSuchFile = 3;

// Queries and collision tests read slot records through this, which needs only a renderer and not
// a live GL context.
SpriteStore* spriteStore() { return runtime.renderer != nullptr ? &runtime.renderer->sprites : nullptr; }

// Textures can only be made while the GL context is alive.
SpriteStore* loadingStore() {
  return runtime.renderer != nullptr && runtime.renderer->contextAlive ? &runtime.renderer->sprites : nullptr;
}

// Clears the error state and the slot, resolves the name and fills the slot;
// failures set error code 3.
bool loadIntoSlot(const TextValue& file, double slotNumber, bool makeNormalMap) {
  // Cleared first, so a successful load leaves no earlier error code standing.
  clearErrorCode();
  SpriteStore* sprites = loadingStore();
  const int32_t slot = integerArgument(slotNumber);
  if (sprites == nullptr || !isSlotNumber(slot)) {
    setErrorCode(noSuchFile);
    return false;
  }
  // The old picture goes before the name is resolved, so a failed resolve or decode leaves the
  // slot empty rather than still holding its previous picture.
  sprites->clearSlot(slot);
  const ResolvedFile resolved = resolveMediaFile(file.buffer);
  // The sprite colour key in force at load time is applied while decoding, so a later
  // setTransparentColour does not change pictures already loaded.
  if (!resolved || !sprites->loadImageSlot(slot, resolved.name.c_str(), sprites->spriteColourKey, makeNormalMap)) {
    setErrorCode(noSuchFile);
    return false;
  }
  return true;
}

// SpriteSlot keeps frame sizes as int16_t, so the argument is clamped first: 40000 becomes 32767
// and -40000 becomes -32768.
int16_t frameSide(double value) { return static_cast<int16_t>(std::clamp(integerArgument(value), -32768, 32767)); }

}  // namespace

bool loadSprite(const TextValue& file, double slot) { return loadIntoSlot(file, slot, false); }

bool loadNormalMapSprite(const TextValue& file, double slot) { return loadIntoSlot(file, slot, true); }

bool loadAnimationStrip(const TextValue& file, double slotNumber, double frameWidth, double frameHeight) {
  // A successful loadIntoSlot implies a renderer exists and the slot number is valid, so
  // spriteStore() and slot() below are not null or out of range.
  if (!loadIntoSlot(file, slotNumber, false)) return false;
  SpriteSlot& slot = spriteStore()->slot(integerArgument(slotNumber));
  // Frame sizes are written only into a slot that holds a picture.
  if (slot.width > 0) {
    slot.frameWidth = frameSide(frameWidth);
    slot.frameHeight = frameSide(frameHeight);
  }
  return true;
}

void getSpriteSize(double slotNumber, int32_t& width, int32_t& height) {
  // Zeroed first, so a missing renderer, an invalid slot or an empty slot all report 0 by 0.
  width = height = 0;
  SpriteStore* sprites = spriteStore();
  const int32_t slot = integerArgument(slotNumber);
  if (sprites == nullptr || !isSlotNumber(slot)) return;
  width = sprites->slot(slot).width;
  height = sprites->slot(slot).height;
}

void getSpriteSize(double slot, double& width, double& height) {
  int32_t w, h;
  getSpriteSize(slot, w, h);
  width = w;
  height = h;
}

double findFreeSprite() {
  SpriteStore* sprites = spriteStore();
  // The store answers -1 when every non-font slot is in use; without a renderer the answer is 0.
  return sprites != nullptr ? sprites->findFreeSprite() : 0;
}

double getTextureName(double slotNumber) {
  SpriteStore* sprites = spriteStore();
  const int32_t slot = integerArgument(slotNumber);
  // 0 for a missing renderer, an invalid slot or a slot with no texture.
  return sprites != nullptr && isSlotNumber(slot) ? sprites->slot(slot).texture : 0;
}

void setTransparentColour(double colour) {
  // Both keys get the same value.
  if (SpriteStore* sprites = spriteStore()) sprites->spriteColourKey = sprites->fontColourKey = integerArgument(colour);
}

bool loadBackground(const TextValue& file) {
  clearErrorCode();
  OpenGLDodureda* renderer = runtime.renderer;
  if (renderer == nullptr || !renderer->contextAlive) {
    setErrorCode(noSuchFile);
    return false;
  }
  const ResolvedFile resolved = resolveMediaFile(file.buffer);
  // Tile set 0 holds the background, and it is drawn at once on success.
  if (resolved && renderer->sprites.loadTileSet(0, resolved.name.c_str())) {
    drawTileSet(0);
    return true;
  }
  setErrorCode(noSuchFile);
  // On failure the background is emptied and the screen cleared, so no earlier background stays
  // visible.
  renderer->sprites.clearTileSet(0);
  quadBatch.flush();  // what was drawn before is cleared with the rest
  glClear(GL_COLOR_BUFFER_BIT);
  return false;
}

void clearBackground() {
  OpenGLDodureda* renderer = runtime.renderer;
  if (renderer == nullptr) return;
  renderer->sprites.clearTileSet(0);
  // The tile set record is cleared even without a live context; flushing and clearing the colour
  // buffer need the context.
  if (renderer->contextAlive) {
    quadBatch.flush();
    glClear(GL_COLOR_BUFFER_BIT);
  }
}

void grabScreenAsBackground() {
  OpenGLDodureda* renderer = runtime.renderer;
  if (renderer == nullptr || !renderer->contextAlive) return;
  // The whole window, at the renderer's screen size, becomes tile set 0.
  renderer->sprites.grabScreenTiles(0, renderer->screenWidth, renderer->screenHeight);
}

double boxCollision(double x1, double y1, double width1, double height1, double x2, double y2, double width2,
                    double height2) {
  // The 1 or 0 from boxesOverlap is returned as a number; every argument is first made an integer.
  return boxesOverlap(integerArgument(x1), integerArgument(y1), integerArgument(width1), integerArgument(height1),
                      integerArgument(x2), integerArgument(y2), integerArgument(width2), integerArgument(height2));
}

bool spriteCollision(double sprite1, double x1, double y1, double sprite2, double x2, double y2) {
  SpriteStore* sprites = spriteStore();
  // Without a renderer there is no collision.
  return sprites != nullptr && sprites->spriteCollision(integerArgument(sprite1), integerArgument(x1),
                                                        integerArgument(y1), integerArgument(sprite2),
                                                        integerArgument(x2), integerArgument(y2));
}

bool animationCollision(double sprite1, double frame1, double x1, double y1, double sprite2, double frame2,
                        double x2, double y2) {
  SpriteStore* sprites = spriteStore();
  return sprites != nullptr &&
         sprites->animationCollision(integerArgument(sprite1), integerArgument(frame1), integerArgument(x1),
                                     integerArgument(y1), integerArgument(sprite2), integerArgument(frame2),
                                     integerArgument(x2), integerArgument(y2));
}

}  // namespace vxl
