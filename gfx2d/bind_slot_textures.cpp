// Binding slot textures for drawing. With multitexturing, unit 0 carries slot
// B when one is given (else A) and unit 1 carries A while both are given; a
// negative slot A switches texturing off.

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/gl_extensions.h"
#include "gfx2d/sprite_store.h"

namespace vxl {

namespace {

void bindTexture(uint32_t name) {
  glBindTexture(GL_TEXTURE_2D, name);
  glEnable(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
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
    glExtensions.glActiveTextureARB(GL_TEXTURE1_ARB);
    if (b < 0 || a < 0) {
      glDisable(GL_TEXTURE_2D);
    } else {
      bindTexture(nameOf(a));
    }
    glExtensions.glActiveTextureARB(GL_TEXTURE0_ARB);
    if (a < 0) {
      glDisable(GL_TEXTURE_2D);
    } else {
      bindTexture(nameOf(b >= 0 ? b : a));
    }
  } else if (a < 0) {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
  } else {
    bindTexture(nameOf(a));
  }
  boundA_ = a;
  boundB_ = b;
  boundMipmap_ = useMipmap;
}

}  // namespace vxl
