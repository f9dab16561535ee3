// Box, sprite and animation-frame collision. Sprite tests compare the alpha
// of the slots' textures, read back once per slot and kept as masks.

#include <GL/gl.h>

#include <algorithm>

#include "gfx2d/gl_state_cache.h"
#include "gfx2d/sprite_store.h"

namespace vxl {

namespace {

// Inclusive first and last coordinates that a box covers on one axis.
struct Span {
  int64_t first, last;
};

// A negative size extends backwards from the position, and zero covers just the position. For
// example, position 10 with size 3 gives 10..12, size -3 gives 8..10, and size 0 gives 10..10.
Span boxSpan(int64_t position, int64_t size) {
  if (size > 0) return {position, position + size - 1};
  if (size < 0) return {position + size + 1, position};
  return {position, position};
}

// Spans 10..12 and 12..15 share 12, so touching boxes count as overlapping.
bool spansShare(Span a, Span b) { return a.first <= b.last && b.first <= a.last; }

// A frame's source rectangle within its strip; the whole picture when the
// slot is no strip.
struct FrameRect {
  int64_t originX, originY;
  int32_t width, height;
};

// Frames are numbered row by row, perRow to a row. For example, a width of 100 with frameWidth 32
// gives perRow 3, so frame 4 starts at (32, frameHeight). perRow is at least 1, so a frame wider
// than the picture never divides by zero.
FrameRect frameRect(const SpriteSlot& slot, int32_t frame) {
  if (slot.frameWidth == 0) return {0, 0, slot.width, slot.height};
  const int32_t perRow = std::max(slot.width / slot.frameWidth, 1);
  return {int64_t{slot.frameWidth} * (frame % perRow), int64_t{slot.frameHeight} * (frame / perRow),
          slot.frameWidth, slot.frameHeight};
}

}  // namespace

// Returns 1 only when both axes overlap. The spans are 64-bit, so position plus size cannot
// overflow.
int32_t boxesOverlap(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2, int32_t h2) {
  return spansShare(boxSpan(x1, w1), boxSpan(x2, w2)) && spansShare(boxSpan(y1, h1), boxSpan(y2, h2)) ? 1 : 0;
}

// Built on the first request and kept: one alpha byte per texel of the whole texture, as
// glGetTexImage returns it. It is null without a texture or a live context.
const uint8_t* SpriteStore::collisionMask(int32_t n) {
  SpriteSlot& slot = slots_[n];
  if (masks_[n]) return masks_[n].get();
  if (slot.texture == 0 || slot.textureWidth <= 0 || slot.textureHeight <= 0) return nullptr;
  if (contextAlive_ == nullptr || !*contextAlive_) return nullptr;
  // Sized by the texture rather than the picture, because the readback returns every texel.
  masks_[n].reset(new uint8_t[static_cast<size_t>(slot.textureWidth) * slot.textureHeight]);
  // glBindTexture below bypasses the state cache, so the cache must forget its binding.
  syncDrawingState();  // the binding changes behind the drawing state
  glBindTexture(GL_TEXTURE_2D, slot.texture);
  GLint alignment = 4;
  // The current pack alignment is saved and restored, so other readbacks keep their setting.
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);  // mask rows are not padded
  glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, masks_[n].get());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  return masks_[n].get();
}

// left, right, top and bottom bound the overlap in screen pixels, with right and bottom exclusive.
// p1 and p2 are where each mask's origin lies. Returns true at the first point where both alphas
// are nonzero.
bool SpriteStore::maskTest(int32_t s1, int64_t p1x, int64_t p1y, int32_t s2, int64_t p2x, int64_t p2y, int64_t left,
                           int64_t right, int64_t top, int64_t bottom) {
  const uint8_t* mask1 = collisionMask(s1);
  const uint8_t* mask2 = collisionMask(s2);
  if (mask1 == nullptr || mask2 == nullptr) return false;
  const SpriteSlot& a = slots_[s1];
  const SpriteSlot& b = slots_[s2];
  // Points outside a mask (frames beyond the strip) count as transparent.
  auto alphaAt = [](const SpriteSlot& slot, const uint8_t* mask, int64_t px, int64_t py, int64_t x, int64_t y) {
    // The row is flipped within the picture height: y equal to py reads row height - 1.
    const int64_t row = py + slot.height - 1 - y, column = x - px;
    if (row < 0 || row >= slot.textureHeight || column < 0 || column >= slot.textureWidth) return uint8_t{0};
    return mask[row * slot.textureWidth + column];
  };
  // Four interleaved passes sample the overlap coarsely first.
  for (int32_t pass = 0; pass < 4; ++pass) {
    // Pass 0 takes even rows and columns, pass 1 odd columns, pass 2 odd rows and pass 3 both, so
    // every point is visited exactly once. A broad overlap stops the scan early.
    const int64_t rowStart = top + pass / 2, columnStart = left + pass % 2;
    for (int64_t y = rowStart; y < bottom; y += 2) {
      for (int64_t x = columnStart; x < right; x += 2) {
        if (alphaAt(a, mask1, p1x, p1y, x, y) != 0 && alphaAt(b, mask2, p2x, p2y, x, y) != 0) return true;
      }
    }
  }
  return false;
}

bool SpriteStore::spriteCollision(int32_t s1, int32_t x1, int32_t y1, int32_t s2, int32_t x2, int32_t y2) {
  return framesCollide(s1, wholePicture, x1, y1, s2, wholePicture, x2, y2);
}

bool SpriteStore::animationCollision(int32_t s1, int32_t f1, int32_t x1, int32_t y1, int32_t s2, int32_t f2,
                                     int32_t x2, int32_t y2) {
  // A negative frame reports no collision before frameRect is reached.
  if (f1 < 0 || f2 < 0) return false;
  return framesCollide(s1, f1, x1, y1, s2, f2, x2, y2);
}

bool SpriteStore::framesCollide(int32_t s1, int32_t f1, int32_t x1, int32_t y1, int32_t s2, int32_t f2, int32_t x2,
                                int32_t y2) {
  // Slot numbers outside the table return false before slots_ is indexed.
  if (!isSlotNumber(s1) || !isSlotNumber(s2)) return false;
  const SpriteSlot& a = slots_[s1];
  const SpriteSlot& b = slots_[s2];
  const FrameRect r1 = f1 == wholePicture ? FrameRect{0, 0, a.width, a.height} : frameRect(a, f1);
  const FrameRect r2 = f2 == wholePicture ? FrameRect{0, 0, b.width, b.height} : frameRect(b, f2);
  // For example, x1 0 with width 10 and x2 5 with width 10 give left 5 and right 10. When right
  // equals left, the loops in maskTest do not run.
  const int64_t right = std::min(int64_t{x1} + r1.width, int64_t{x2} + r2.width);
  const int64_t left = std::max(x1, x2);
  const int64_t bottom = std::min(int64_t{y1} + r1.height, int64_t{y2} + r2.height);
  const int64_t top = std::max(y1, y2);
  if (right < left || bottom < top) return false;
  // Subtracting the frame origin moves each mask so the frame's top left lands on the sprite's
  // position.
  return maskTest(s1, x1 - r1.originX, y1 - r1.originY, s2, x2 - r2.originX, y2 - r2.originY, left, right, top,
                  bottom);
}

}  // namespace vxl
