#pragma once
// The GL state the 2D commands set on nearly every call (texture binding and
// enabling per unit, wrap and filter parameters per texture object, blending,
// alpha test, colour material, the current colour, the front face), as last
// set through this cache. A call that would set what is already set issues
// nothing; a call that changes something first draws the quads batched so
// far, which were meant for the state before it.
//
// Whatever changes GL state behind the cache must call forget() first
// (through OpenGLDodureda::syncGlState, which also draws the batch).

#include <GL/gl.h>

#include <cstdint>
#include <unordered_map>

#include "gfx2d/quad_batch.h"

namespace vxl {

class GlStateCache {
 public:
  static constexpr int unitCount = 2;

  // Everything unknown: the next call of each kind reaches GL.
  void forget();
  // Off, every call reaches GL as if nothing were known (the reference the
  // cached drawing is compared with).
  void setCaching(bool on);
  bool caching() const { return caching_; }

  void enableTexturing(int unit, bool on) {
    Unit& u = units_[unit];
    if (caching_ && u.enabledKnown && u.enabled == on) return;
    changeTexturing(unit, on);
  }
  void bindTexture(int unit, GLuint name) {
    Unit& u = units_[unit];
    if (caching_ && u.parameters != nullptr && u.texture == name) return;
    changeBinding(unit, name);
  }
  // Wrap S and T of the texture bound on `unit`.
  void textureWrap(int unit, GLint mode) {
    const TextureParameters* p = units_[unit].parameters;
    if (caching_ && p != nullptr && p->wrap == mode) return;
    changeWrap(unit, mode);
  }
  // Magnification and minification filter of the texture bound on `unit`.
  void textureFilter(int unit, GLint filter) {
    const TextureParameters* p = units_[unit].parameters;
    if (caching_ && p != nullptr && p->filter == filter) return;
    changeFilter(unit, filter);
  }
  // The active texture unit (only where multitexturing exists).
  void selectUnit(int unit) {
    if (caching_ && activeUnit_ == unit) return;
    changeUnit(unit);
  }

  enum Capability { blend, alphaTest, colourMaterial, capabilityCount };
  void setCapability(Capability capability, bool on) {
    int8_t& known = capabilities_[capability];
    if (caching_ && known == (on ? 1 : 0)) return;
    changeCapability(capability, on);
  }
  void blendFunction(GLenum source, GLenum destination) {
    if (caching_ && blendSource_ == source && blendDestination_ == destination) return;
    changeBlendFunction(source, destination);
  }
  void colour(float red, float green, float blue, float alpha) {
    if (caching_ && colourKnown_ && colour_[0] == red && colour_[1] == green && colour_[2] == blue &&
        colour_[3] == alpha)
      return;
    changeColour(red, green, blue, alpha);
  }
  // The colour as bytes, given to GL as bytes.
  void colourBytes(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
  // After drawing with a colour array the current colour is undefined.
  void forgetColour() { colourKnown_ = false; }
  void frontFace(GLenum mode) {
    if (caching_ && frontFace_ == mode) return;
    changeFrontFace(mode);
  }

 private:
  struct TextureParameters {
    GLint wrap = 0;    // 0 = unknown
    GLint filter = 0;  // 0 = unknown
  };
  struct Unit {
    GLuint texture = 0;
    TextureParameters* parameters = nullptr;  // null = binding unknown
    bool enabled = false;
    bool enabledKnown = false;
  };

  void changeTexturing(int unit, bool on);
  void changeBinding(int unit, GLuint name);
  void changeWrap(int unit, GLint mode);
  void changeFilter(int unit, GLint filter);
  void changeUnit(int unit);
  void changeCapability(Capability capability, bool on);
  void changeBlendFunction(GLenum source, GLenum destination);
  void changeColour(float red, float green, float blue, float alpha);
  void changeFrontFace(GLenum mode);

  bool caching_ = true;
  Unit units_[unitCount];
  int activeUnit_ = -1;  // -1 = unknown
  int8_t capabilities_[capabilityCount] = {-1, -1, -1};  // -1 unknown, 0 off, 1 on
  GLenum blendSource_ = 0, blendDestination_ = 0;         // 0 = unknown
  float colour_[4] = {};
  bool colourKnown_ = false;
  GLenum frontFace_ = 0;  // 0 = unknown
  // Parameters of every texture object seen since the last forget(); nodes
  // stay put, so the units keep pointers to them.
  std::unordered_map<GLuint, TextureParameters> textures_;
};

// The cache of the one GL context.
extern GlStateCache glState;

// Draws the batch and forgets the cache: call before changing GL state
// behind the cache or reading pixels.
void syncDrawingState();

}  // namespace vxl
