/*
 * Reads back the current drawing target, which selectReadBuffer picks: the window's back buffer,
 * or a surface framebuffer's colour attachment. The reading functions bring GL state in step with
 * syncGlState before touching GL, and again after raw GL calls such as texture binds or scissored
 * clears. displayedKeyColour finds the key colour as the target stores it by writing the key to
 * one pixel and reading it back. Grabs without an alpha channel and the image writers use that
 * stored colour to find transparent pixels. GL counts rows from the bottom, so y from the top
 * becomes height - 1 - y or height - y - h.
 */
#include "gfx2d/screen_capture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <vector>

#include "core/gl_extensions.h"
#include "core/renderer.h"
#include "gfx2d/image_writers.h"
#include "gfx2d/offscreen_surfaces.h"
#include "gfx2d/texture_upload.h"
#include "platform/window_capture.h"

namespace vxl {

namespace {

// When set, framebufferAlphaBits reports 0 so grabs take the hand-keyed path.
bool noAlphaBitsForTesting = false;

void selectReadBuffer(const OpenGLDodureda& renderer) {
  glReadBuffer(drawingIntoFramebuffer(renderer) ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
}

int32_t targetWidth(const OpenGLDodureda& renderer) {
  if (!drawingIntoFramebuffer(renderer)) return renderer.screenWidth;
  // A surface's width is the width of the sprite slot that its record names.
  return renderer.sprites.slot(renderer.surfaces.records[renderer.surfaces.currentSurface].spriteSlot).width;
}

// RGBA of the target pixel at GL position (x, row); zeros outside.
void readRgba(int32_t x, int32_t row, uint8_t out[4]) {
  // Zeroed first, so any bytes the read leaves untouched stay 0.
  out[0] = out[1] = out[2] = out[3] = 0;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, row, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

// Writes one pixel exactly, alpha included, whatever the alpha mode.
void writeRgba(int32_t x, int32_t row, const uint8_t rgba[4]) {
  // A clear limited to one pixel by the scissor sets that pixel directly. Afterwards the clear
  // colour becomes opaque black and the scissor test is switched off.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, row, 1, 1);
  glClearColor(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0, 0, 0, 1);
  glDisable(GL_SCISSOR_TEST);
}

// Asked every time: a surface's framebuffer has an alpha channel where the
// window may have none.
int32_t framebufferAlphaBits() {
  if (noAlphaBitsForTesting) return 0;
  GLint alphaBits = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
  return alphaBits;
}

// Kept between grabs and only ever grown, never shrunk.
std::vector<uint8_t>& readBuffer() {
  static std::vector<uint8_t> buffer;  // grows to the largest area read
  return buffer;
}

}  // namespace

void pretendNoAlphaBits(bool on) { noAlphaBitsForTesting = on; }

int32_t grabTextureSide(int32_t side) {
  // Doubles before the first test, so the result is at least 32. Side 20 gives 32, side 33 gives
  // 64, and side 0 gives 32.
  int32_t p = 16;
  do p *= 2;
  while (p < side);
  return p;
}

int32_t readTargetPixel(OpenGLDodureda& renderer, int32_t x, int32_t y) {
  renderer.syncGlState();
  const int32_t height = targetHeight(renderer);
  // Positions outside the target give 0, the same value as a black pixel.
  if (x < 0 || y < 0 || x >= targetWidth(renderer) || y >= height) return 0;
  selectReadBuffer(renderer);
  uint8_t rgba[4];
  readRgba(x, height - 1 - y, rgba);
  // Packed the same way writeKeyedPixel packs the key; alpha is dropped.
  return rgba[0] | rgba[1] << 8 | rgba[2] << 16;
}

KeyColour displayedKeyColour(OpenGLDodureda& renderer) {
  KeyColour result;
  const int32_t key = renderer.sprites.spriteColourKey;
  // -1 means no transparent colour, so keyed stays false.
  if (key == -1) return result;
  result.keyed = true;
  // Key 0 is returned as keyed black without probing the target.
  if (key == 0) return result;
  renderer.syncGlState();
  // The key is written to one pixel and read back; the pixel's own colour
  // is put back afterwards.
  const int32_t width = targetWidth(renderer), height = targetHeight(renderer);
  // An empty target has no pixel to probe, so the key comes back as keyed black.
  if (width <= 0 || height <= 0) return result;
  // Probes the pixel 4 in from the left and 4 down from the top, or the last column or row of a
  // smaller target. A 3 x 2 target uses x 2 and GL row 0.
  const int32_t x = std::min(4, width - 1), row = height - 1 - std::min(4, height - 1);
  selectReadBuffer(renderer);
  uint8_t remembered[4], probe[4];
  readRgba(x, row, remembered);
  const uint8_t keyPixel[4] = {static_cast<uint8_t>(key & 0xFF), static_cast<uint8_t>((key >> 8) & 0xFF),
                               static_cast<uint8_t>((key >> 16) & 0xFF), 0};
  // The key is written with alpha 0, and the values read back show how the target rounds it.
  writeRgba(x, row, keyPixel);
  readRgba(x, row, probe);
  writeRgba(x, row, remembered);
  // Resynchronised after the raw clear, scissor and read calls above.
  renderer.syncGlState();
  result.red = probe[0];
  result.green = probe[1];
  result.blue = probe[2];
  return result;
}

void grabSpriteRectangle(OpenGLDodureda& renderer, int32_t slotNumber, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Invalid slots, a dead context and empty rectangles leave the slot untouched.
  if (!isSlotNumber(slotNumber) || !renderer.contextAlive || w < 1 || h < 1) return;
  renderer.syncGlState();
  const int32_t limit = maxTextureSize();
  w = std::min(w, limit);
  h = std::min(h, limit);
  SpriteStore& sprites = renderer.sprites;
  SpriteSlot& slot = sprites.slot(slotNumber);
  // The slot's picture is being replaced, so its frame sizes and collision mask no longer apply.
  slot.frameWidth = slot.frameHeight = 0;
  sprites.dropCollisionMask(slotNumber);

  // Both sides are also capped at the limit; for example, width 100 gives side 128.
  const int32_t p = std::min(grabTextureSide(w), limit), q = std::min(grabTextureSide(h), limit);
  // A mip-mapped twin would still show the slot's old picture.
  if (slot.mipmapTexture != 0) glDeleteTextures(1, &slot.mipmapTexture);
  slot.mipmapTexture = 0;
  // A texture that already has the right size is reused; otherwise the old one is deleted and a
  // new empty one is created.
  if (slot.texture != 0 && slot.textureWidth == p && slot.textureHeight == q) {
    glBindTexture(GL_TEXTURE_2D, slot.texture);
  } else {
    if (slot.texture != 0) glDeleteTextures(1, &slot.texture);
    slot.texture = createPlainTexture(p, q, nullptr);
  }
  slot.width = static_cast<int16_t>(w);
  slot.height = static_cast<int16_t>(h);
  slot.textureWidth = static_cast<int16_t>(p);
  slot.textureHeight = static_cast<int16_t>(q);

  // With the origin at the bottom, a rectangle at y 10 and 20 high on a 480-high target starts at
  // GL row 450.
  const int32_t sourceX = x, sourceY = targetHeight(renderer) - y - h;
  selectReadBuffer(renderer);
  // When the target has alpha, its alpha is copied into the texture along with the colour.
  if (framebufferAlphaBits() > 0) {
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, sourceX, sourceY, w, h);
    renderer.syncGlState();  // the texture binding changed behind the 2D commands
    return;
  }
  // Without an alpha channel the transparent colour marks what stays
  // transparent.
  std::vector<uint8_t>& area = readBuffer();
  // The whole p by q texture is read and uploaded, not just the w by h rectangle, and the buffer
  // is zeroed first.
  const size_t bytes = static_cast<size_t>(p) * q * 4;
  if (area.size() < bytes) area.resize(bytes);
  std::fill_n(area.begin(), bytes, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // BGRA order puts blue, green, red and alpha in bytes 0 to 3, which is why matches gets bytes i
  // + 2, i + 1 and i.
  glReadPixels(sourceX, sourceY, p, q, GL_BGRA, GL_UNSIGNED_BYTE, area.data());
  // Asked only after the area is read, because the probe writes one target pixel and then restores
  // it.
  const KeyColour key = displayedKeyColour(renderer);
  for (size_t i = 0; i < bytes; i += 4) {
    if (key.matches(area[i + 2], area[i + 1], area[i])) area[i + 3] = 0;
  }
  // Bound again right before the upload, after displayedKeyColour's GL calls.
  glBindTexture(GL_TEXTURE_2D, slot.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p, q, 0, GL_BGRA, GL_UNSIGNED_BYTE, area.data());
  renderer.syncGlState();
}

bool saveScreenImage(OpenGLDodureda& renderer, const char* name) {
  if (!renderer.contextAlive) return false;
  renderer.syncGlState();
  // Asked before any read, so the probe's temporary write does not show in the saved pixels.
  const KeyColour key = displayedKeyColour(renderer);
  const int32_t w = renderer.screenWidth, h = renderer.screenHeight;
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3);
  // The front buffer as the window system shows it; software drivers keep
  // no front buffer that OpenGL could read back.
  if (renderer.window != nullptr && platform::readWindowPixels(renderer.window, w, h, pixels)) {
    CapturedPixels captured{pixels.data(), w, h, w};
    return writeCapturedPixels(name, captured, key);
  }
  // The front buffer belongs to the window, not to a surface being drawn.
  const bool surface = drawingIntoFramebuffer(renderer);
  GLint framebuffer = 0;
  if (surface) {
    // The surface framebuffer is remembered and unbound, so GL_FRONT names the window; it is bound
    // again right after the read.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    glExtensions.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  }
  glReadBuffer(GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Alignment 1 keeps rows packed at w times 3 bytes, which is exactly the size of the vector.
  glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
  if (surface) glExtensions.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(framebuffer));
  // Puts the read buffer back to the current target's.
  selectReadBuffer(renderer);
  CapturedPixels captured{pixels.data(), w, h, w};
  return writeCapturedPixels(name, captured, key);
}

bool saveSpriteImage(OpenGLDodureda& renderer, const char* name, int32_t slotNumber) {
  if (!renderer.contextAlive || !isSlotNumber(slotNumber)) return false;
  const SpriteSlot& slot = renderer.sprites.slot(slotNumber);
  // Slots with no texture or no size cannot be saved.
  if (slot.texture == 0 || slot.width <= 0 || slot.height <= 0 || slot.textureWidth <= 0) return false;
  renderer.syncGlState();
  const KeyColour key = displayedKeyColour(renderer);
  std::vector<uint8_t> pixels(static_cast<size_t>(slot.textureWidth) * slot.textureHeight * 3);
  glBindTexture(GL_TEXTURE_2D, slot.texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The whole texture is read. The captured record then names the slot's width and height with the
  // texture width as row length, so only the slot's picture is written.
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
  renderer.syncGlState();
  CapturedPixels captured{pixels.data(), slot.width, slot.height, slot.textureWidth};
  return writeCapturedPixels(name, captured, key);
}

}  // namespace vxl
