// Binding slot textures for drawing. With multitexturing, unit 0 carries slot
// B when one is given (else A) and unit 1 carries A while both are given; a
// negative slot A switches texturing off. Settings already in
// place are skipped by the state cache.

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/gl_extensions.h"
#include "gfx2d/gl_state_cache.h"
#include "gfx2d/sprite_store.h"

namespace vxl {

namespace {

void bindTexture(int unit, uint32_t name) {
  glState.bindTexture(unit, name);
  glState.enableTexturing(unit, true);
  glState.textureWrap(unit, GL_REPEAT);
}

}  // namespace

void SpriteStore::bindSlotTextures(int32_t a, int32_t b, bool useMipmap, const uint32_t* names) {
  if (a >= spriteSlotCount) a = -1;  // outside the table: drawn untextured
  if (b >= spriteSlotCount) b = -1;
  auto nameOf = [&](int32_t k) {
    if (names != nullptr) return names[k];
    return useMipmap ? slots_[k].mipmapTexture : slots_[k].texture;
  };
  if (glExtensions.glActiveTextureARB != nullptr) {
    if (b < 0 || a < 0) {
      glState.enableTexturing(1, false);
    } else {
      bindTexture(1, nameOf(a));
    }
    if (a < 0) {
      glState.enableTexturing(0, false);
    } else {
      bindTexture(0, nameOf(b >= 0 ? b : a));
    }
    glState.selectUnit(0);  // drawing goes on with unit 0 active
  } else if (a < 0) {
    glState.enableTexturing(0, false);
    glState.setCapability(GlStateCache::colourMaterial, true);
  } else {
    bindTexture(0, nameOf(a));
  }
  boundA_ = a;
  boundB_ = b;
  boundMipmap_ = useMipmap;
}

}  // namespace vxl
