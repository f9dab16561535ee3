/*
 * Keeps a shadow of GL state: texture units, per-texture wrap and filter, capabilities, blend
 * function, colour and front face. This lets settings that are already in place be skipped. Each
 * change function flushes the quad batch, issues the GL call and records the result. forget marks
 * everything unknown, so the next request of each kind reaches GL again.
 */
#include "gfx2d/gl_state_cache.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <vxl/gfx2d.h>

#include "core/gl_extensions.h"
#include "core/renderer.h"
#include "core/runtime_state.h"

namespace vxl {

GlStateCache glState;

namespace {

// Indexed by the Capability value, so its order must match the order of the enumerators.
constexpr GLenum capabilityNames[] = {GL_BLEND, GL_ALPHA_TEST, GL_COLOR_MATERIAL};

}  // namespace

// Call this before GL calls that bypass the cache: the batch is drawn under the old state, and the
// cache stops trusting what it recorded.
void syncDrawingState() {
  quadBatch.flush();
  glState.forget();
}

void syncGlState() {
  // Without a renderer this does nothing.
  if (runtime.renderer != nullptr) runtime.renderer->syncGlState();
}

void GlStateCache::forget() {
  // -1, 0 and default units stand for unknown, so no cached value can match a request.
  for (Unit& u : units_) u = Unit{};
  activeUnit_ = -1;
  for (int8_t& c : capabilities_) c = -1;
  blendSource_ = blendDestination_ = 0;
  colourKnown_ = false;
  frontFace_ = 0;
  textures_.clear();
}

void GlStateCache::setCaching(bool on) {
  quadBatch.flush();
  forget();
  // Flushing and forgetting first means that switching caching on never trusts a value that was
  // recorded while it was off.
  caching_ = on;
}

// Every change below draws the batch first: it was gathered for the state
// as it was.

void GlStateCache::changeUnit(int unit) {
  // Without the extension there is only unit 0, and the requested unit is ignored.
  if (glExtensions.glActiveTextureARB == nullptr) {
    activeUnit_ = 0;  // the only unit there is
    return;
  }
  glExtensions.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
  activeUnit_ = unit;
}

void GlStateCache::changeTexturing(int unit, bool on) {
  quadBatch.flush();
  selectUnit(unit);
  if (on) {
    glEnable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  units_[unit].enabled = on;
  units_[unit].enabledKnown = true;
}

void GlStateCache::changeBinding(int unit, GLuint name) {
  quadBatch.flush();
  selectUnit(unit);
  glBindTexture(GL_TEXTURE_2D, name);
  units_[unit].texture = name;
  // textures_[name] is the record for this texture object, so the wrap and filter set later are
  // remembered per texture and apply again whenever it is rebound.
  units_[unit].parameters = &textures_[name];
}

void GlStateCache::changeWrap(int unit, GLint mode) {
  quadBatch.flush();
  selectUnit(unit);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
  // Wrap and filter belong to the bound texture object in GL, so they are stored in its record
  // rather than on the unit.
  if (TextureParameters* p = units_[unit].parameters) p->wrap = mode;
}

void GlStateCache::changeFilter(int unit, GLint filter) {
  quadBatch.flush();
  selectUnit(unit);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  if (TextureParameters* p = units_[unit].parameters) p->filter = filter;
}

void GlStateCache::changeCapability(Capability capability, bool on) {
  quadBatch.flush();
  if (on) {
    glEnable(capabilityNames[capability]);
  } else {
    glDisable(capabilityNames[capability]);
  }
  capabilities_[capability] = on ? 1 : 0;
}

void GlStateCache::changeBlendFunction(GLenum source, GLenum destination) {
  quadBatch.flush();
  glBlendFunc(source, destination);
  blendSource_ = source;
  blendDestination_ = destination;
}

void GlStateCache::changeColour(float red, float green, float blue, float alpha) {
  quadBatch.flush();
  glColor4f(red, green, blue, alpha);
  colour_[0] = red;
  colour_[1] = green;
  colour_[2] = blue;
  colour_[3] = alpha;
  colourKnown_ = true;
}

void GlStateCache::colourBytes(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  // GL turns a byte c into the float c / 255, so this compares like colour().
  const float r = red / 255.0f, g = green / 255.0f, b = blue / 255.0f, a = alpha / 255.0f;
  // Skipped only when caching is on and the known colour equals the new one. Otherwise the batch
  // is flushed and the colour sent.
  if (caching_ && colourKnown_ && colour_[0] == r && colour_[1] == g && colour_[2] == b && colour_[3] == a) return;
  quadBatch.flush();
  glColor4ub(red, green, blue, alpha);
  colour_[0] = r;
  colour_[1] = g;
  colour_[2] = b;
  colour_[3] = a;
  colourKnown_ = true;
}

void GlStateCache::changeFrontFace(GLenum mode) {
  quadBatch.flush();
  glFrontFace(mode);
  frontFace_ = mode;
}

}  // namespace vxl
