/*
 * Redirects drawing into a sprite slot's picture through the renderer's surface table.
 * createSurface gives the slot a new transparent texture and, when every needed framebuffer
 * extension function exists and the result is complete, a framebuffer object drawing into it;
 * otherwise the surface is emulated. useSurface starts drawing into a surface, leaving any current
 * one first, and leaveSurface returns drawing to the window. The raw GL work is bracketed by
 * syncGlState calls so the 2D state cache and its batch stay consistent.
 */
#include "gfx2d/offscreen_surfaces.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/gl_extensions.h"
#include "core/renderer.h"
#include "gfx2d/screen_capture.h"
#include "gfx2d/texture_upload.h"

namespace vxl {

namespace {

// The flush makes each message appear at once even when stdout is buffered.
void printLine(const char* line) {
  std::puts(line);
  std::fflush(stdout);
}

// makeFramebuffer needs all eight of these functions; if any is missing the surface stays
// emulated.
bool framebuffersAvailable() {
  const GlExtensions& e = glExtensions;
  return e.glGenFramebuffersEXT && e.glGenRenderbuffersEXT && e.glBindRenderbufferEXT && e.glRenderbufferStorageEXT &&
         e.glCheckFramebufferStatusEXT && e.glBindFramebufferEXT && e.glFramebufferTexture2DEXT &&
         e.glFramebufferRenderbufferEXT;
}

// Zero sizes are what hasFramebuffer tests, so afterwards the record counts as emulated.
void deleteFramebuffer(OffscreenSurface& record) {
  const GlExtensions& e = glExtensions;
  if (record.framebuffer != 0 && e.glDeleteFramebuffersEXT) e.glDeleteFramebuffersEXT(1, &record.framebuffer);
  if (record.depthBuffer != 0 && e.glDeleteRenderbuffersEXT) e.glDeleteRenderbuffersEXT(1, &record.depthBuffer);
  record.framebuffer = record.depthBuffer = 0;
  record.surfaceWidth = record.surfaceHeight = 0;
}

// Acts on whichever framebuffer is bound: the texture's level 0 becomes the colour attachment and
// the record's renderbuffer the depth attachment.
void attach(const OffscreenSurface& record, uint32_t texture) {
  const GlExtensions& e = glExtensions;
  e.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
  e.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 record.depthBuffer);
}

// Gives the record a framebuffer object drawing into `texture` with a depth
// buffer of p x q; without one the surface is emulated.
void makeFramebuffer(OffscreenSurface& record, uint32_t texture, int32_t p, int32_t q) {
  // Any framebuffer the record already had is deleted first, so a recreated surface never keeps
  // the old objects.
  deleteFramebuffer(record);
  if (!framebuffersAvailable()) return;
  const GlExtensions& e = glExtensions;
  e.glGenFramebuffersEXT(1, &record.framebuffer);
  if (record.framebuffer == 0) {
    printLine("glGenFramebuffersExt failed");
    return;
  }
  e.glGenRenderbuffersEXT(1, &record.depthBuffer);
  if (record.depthBuffer == 0) {
    printLine("glGenRenderbuffersExt failed");
    deleteFramebuffer(record);
    return;
  }
  e.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, record.depthBuffer);
  // The depth buffer covers the full p x q texture, matching the colour attachment.
  e.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, p, q);
  e.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
  // Completeness is a property of the new framebuffer with its attachments,
  // so it is checked bound, and the old binding comes back afterwards.
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous);
  e.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, record.framebuffer);
  attach(record, texture);
  const GLenum status = e.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  e.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previous));
  if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
    printLine("glCheckFramebufferStatusExt failed");
    deleteFramebuffer(record);
    return;
  }
  // Set only on success; these non-zero sizes are what marks the record as having a usable
  // framebuffer.
  record.surfaceWidth = p;
  record.surfaceHeight = q;
}

bool hasFramebuffer(const OffscreenSurface& record) {
  return record.surfaceWidth != 0 && glExtensions.glBindFramebufferEXT != nullptr;
}

// Draws the slot's picture at the top left of the projection with blending
// off. With `skipTransparent` the alpha test leaves transparent texels out;
// without it every texel, alpha included, is copied as it is.
void drawSlotPlainly(OpenGLDodureda& renderer, int32_t slotNumber, bool skipTransparent) {
  const SpriteSlot& slot = renderer.sprites.slot(slotNumber);
  // A slot without a texture or size draws nothing; this also keeps the divisions below off zero
  // texture sizes.
  if (slot.texture == 0 || slot.width <= 0 || slot.textureWidth <= 0 || slot.textureHeight <= 0) return;
  // The blend state is read back from GL so it can be restored; with blending the copy would mix
  // with what is beneath.
  const GLboolean blending = glIsEnabled(GL_BLEND);
  glDisable(GL_BLEND);
  if (skipTransparent) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.05f);
  } else {
    glDisable(GL_ALPHA_TEST);
  }
  // Texturing on unit 1 is switched off so that only the unit 0 texture affects the quad.
  if (glExtensions.glActiveTextureARB) {
    glExtensions.glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glExtensions.glActiveTextureARB(GL_TEXTURE0_ARB);
  }
  glBindTexture(GL_TEXTURE_2D, slot.texture);
  glEnable(GL_TEXTURE_2D);
  // Nearest filtering copies texels exactly, one to one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glColor4f(1, 1, 1, 1);
  // Only the used part of the texture is mapped: width 100 in a 128-wide texture gives right
  // 0.78125.
  const float right = static_cast<float>(slot.width) / slot.textureWidth;
  const float top = static_cast<float>(slot.height) / slot.textureHeight;
  const float w = slot.width, h = slot.height;
  glBegin(GL_QUADS);
  // Texture coordinate t = top goes to y = 0 and t = 0 to y = h, so the picture is flipped
  // vertically between texture and projection.
  glTexCoord2f(right, top);
  glVertex2f(w, 0);
  glTexCoord2f(0, top);
  glVertex2f(0, 0);
  glTexCoord2f(0, 0);
  glVertex2f(0, h);
  glTexCoord2f(right, 0);
  glVertex2f(w, h);
  glEnd();
  // The state left behind is fixed rather than saved: linear filtering, alpha test above 0.05, and
  // white at the renderer's alpha.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.05f);
  if (blending) glEnable(GL_BLEND);
  glColor4f(1, 1, 1, renderer.alpha);
}

// Clears the top-left w x h pixels of the window to the transparent colour
// with alpha 0, whatever alpha mode is on.
void clearToKey(OpenGLDodureda& renderer, int32_t w, int32_t h) {
  const int32_t key = renderer.sprites.spriteColourKey;
  // Red is in the low byte of the key, green next, then blue: key 0x8000FF gives red 1.0, green 0,
  // blue about 0.502; key -1 clears to black.
  const float red = key == -1 ? 0 : (key & 0xFF) / 255.0f;
  const float green = key == -1 ? 0 : ((key >> 8) & 0xFF) / 255.0f;
  const float blue = key == -1 ? 0 : ((key >> 16) & 0xFF) / 255.0f;
  glEnable(GL_SCISSOR_TEST);
  // Scissor y counts from the bottom: with a window 600 high and h 100 the cleared rows are 500 to
  // 599, the top 100.
  glScissor(0, renderer.screenHeight - h, w, h);
  // Alpha 0 makes the cleared area transparent; afterwards the clear colour goes back to opaque
  // black.
  glClearColor(red, green, blue, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0, 0, 0, 1);
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace

bool drawingIntoFramebuffer(const OpenGLDodureda& renderer) {
  const int32_t n = renderer.surfaces.currentSurface;
  return n >= 0 && n < surfaceCount && hasFramebuffer(renderer.surfaces.records[n]);
}

int32_t targetHeight(const OpenGLDodureda& renderer) {
  if (!drawingIntoFramebuffer(renderer)) return renderer.screenHeight;
  // When drawing into a framebuffer this is the height of the surface's picture.
  return renderer.sprites.slot(renderer.surfaces.records[renderer.surfaces.currentSurface].spriteSlot).height;
}

void createSurface(OpenGLDodureda& renderer, int32_t n, int32_t slotNumber, int32_t w, int32_t h) {
  if (n < 0 || n >= surfaceCount || !isSlotNumber(slotNumber) || !renderer.contextAlive) return;
  if (w < 1 || h < 1) return;
  // Pending batched drawing goes out, and the cache is forgotten, before raw GL calls change state
  // behind it.
  renderer.syncGlState();
  SurfaceTable& table = renderer.surfaces;
  // A surface currently in use is left first, which restores the framebuffer binding or the window
  // contents before the surface is rebuilt.
  if (table.currentSurface == n) leaveSurface(renderer);
  const int32_t limit = maxTextureSize();
  // Both sides are clamped to the largest texture the driver accepts, then textureSideFor gives
  // the texture sides p and q.
  w = std::min(w, limit);
  h = std::min(h, limit);
  const int32_t p = textureSideFor(w), q = textureSideFor(h);

  OffscreenSurface& record = table.records[n];
  // The picture of the surface made before goes with it, unless its slot
  // has been given another picture since.
  if (table.madeTextures[n] != 0 && record.spriteSlot != slotNumber &&
      renderer.sprites.slot(record.spriteSlot).texture == table.madeTextures[n])
    renderer.sprites.clearSlot(record.spriteSlot);
  table.madeTextures[n] = 0;

  SpriteStore& sprites = renderer.sprites;
  // The new slot is cleared, then given a texture filled with zero bytes, which is transparent
  // black.
  sprites.clearSlot(slotNumber);
  SpriteSlot& slot = sprites.slot(slotNumber);
  const std::vector<uint8_t> transparent(static_cast<size_t>(p) * q * 4, 0);
  slot.texture = createPlainTexture(p, q, transparent.data());
  slot.textureWidth = static_cast<int16_t>(p);
  slot.textureHeight = static_cast<int16_t>(q);
  slot.width = static_cast<int16_t>(w);
  slot.height = static_cast<int16_t>(h);

  // If no framebuffer results, the surface is emulated with the same texture.
  makeFramebuffer(record, slot.texture, p, q);
  record.spriteSlot = slotNumber;
  // Recorded so that creating surface n again can clear this picture even from another slot.
  table.madeTextures[n] = slot.texture;
  renderer.syncGlState();  // the texture binding changed behind the 2D commands
}

void leaveSurface(OpenGLDodureda& renderer) {
  SurfaceTable& table = renderer.surfaces;
  const int32_t n = table.currentSurface;
  if (n < 0 || n >= surfaceCount) return;
  renderer.syncGlState();
  // The window becomes the target before the grab and the restore below.
  table.currentSurface = -1;
  OffscreenSurface& record = table.records[n];
  if (hasFramebuffer(record)) {
    // Rebinds whatever framebuffer was bound when the surface was entered.
    glExtensions.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, record.savedFramebuffer);
  } else {
    // The surface's picture is taken from the window, then the window
    // contents it hid are put back exactly, alpha included.
    const SpriteSlot& slot = renderer.sprites.slot(record.spriteSlot);
    // The grab must come before the restore, or the picture would capture the restored window
    // contents.
    grabSpriteRectangle(renderer, record.spriteSlot, 0, 0, slot.width, slot.height);
    // No alpha test, so every saved texel, alpha included, goes back.
    drawSlotPlainly(renderer, surfaceScratchSlot, false);
  }
  renderer.sprites.dropCollisionMask(record.spriteSlot);
  renderer.syncGlState();
  renderer.resetProjection(0, 0, 0, 0);
}

void useSurface(OpenGLDodureda& renderer, int32_t n) {
  // Indices of surfaceCount or above do nothing at all; negative ones only leave the current
  // surface.
  if (n >= surfaceCount || !renderer.contextAlive) return;
  // Any current surface is left first, so surfaces never nest.
  leaveSurface(renderer);
  if (n < 0) return;
  SurfaceTable& table = renderer.surfaces;
  OffscreenSurface& record = table.records[n];
  // A surface never made, or whose picture has gone, has nothing to draw into.
  if (table.madeTextures[n] == 0) return;
  const SpriteSlot& slot = renderer.sprites.slot(record.spriteSlot);
  const int32_t w = slot.width, h = slot.height;
  if (w <= 0 || h <= 0 || slot.texture == 0) return;
  renderer.syncGlState();
  table.currentSurface = n;
  if (hasFramebuffer(record)) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous);
    // Saved so that leaveSurface can bind it again.
    record.savedFramebuffer = static_cast<uint32_t>(previous);
    glExtensions.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, record.framebuffer);
    // The slot's current texture is attached on every entry.
    attach(record, slot.texture);
    renderer.resetProjection(0, 0, w, h);
    glViewport(0, 0, w, h);
  } else {
    renderer.resetProjection(0, 0, w, h);
    // Order matters: the window corner is saved into the scratch slot, cleared to the key colour,
    // then the surface's picture is drawn over it with transparent texels left out, so those
    // pixels keep the key colour with alpha 0.
    grabSpriteRectangle(renderer, surfaceScratchSlot, 0, 0, w, h);
    clearToKey(renderer, w, h);
    drawSlotPlainly(renderer, record.spriteSlot, true);
  }
  renderer.syncGlState();
}

void releaseSurfaces(OpenGLDodureda& renderer) {
  for (OffscreenSurface& record : renderer.surfaces.records) {
    // GL objects are deleted only while the context lives, but the records are reset either way.
    if (renderer.contextAlive) deleteFramebuffer(record);
    record = OffscreenSurface{};
  }
  renderer.surfaces.madeTextures.fill(0);
  renderer.surfaces.currentSurface = -1;
}

}  // namespace vxl
