// Sprites and animation frames as textured quads. Texture row 0 is the
// picture's bottom row, so a picture of height h in a texture of height Q
// has its top at t = h / Q. Quads go into the quad batch; rotated sprites,
// which turn the model-view matrix, are drawn at once.

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

#include <vxl/gfx2d.h>

#include "core/renderer.h"
#include "gfx2d/drawing_state.h"
#include "gfx2d/gl_state_cache.h"
#include "gfx2d/quad_batch.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

constexpr float degreesToRadians = 0.017453292f;

enum class Placement { free, texelPerPixel };

// Binds the slot as every sprite command does; null when nothing is drawn.
// A quad placed texel per pixel (unscaled at a whole-pixel position, texture
// edges on texel edges, in the renderer's own pixel projection) samples
// every pixel at a texel centre, where linear filtering returns the texel
// itself: nearest filtering draws the same pixels, faster. Multisampled
// pixels are sampled off their centres, so they keep linear filtering.
const SpriteSlot* bindForDrawing(OpenGLDodureda*& renderer, double slotNumber,
                                 Placement placement = Placement::free) {
  renderer = drawingRenderer();
  if (renderer == nullptr) return nullptr;
  const int32_t slot = integerArgument(slotNumber);
  const SpriteSlot* record = slotForDrawing(*renderer, slot);
  if (record == nullptr) return nullptr;
  renderer->sprites.bindSlotTextures(slot, -1, false, nullptr);
  if (placement == Placement::texelPerPixel && renderer->pixelProjection && renderer->multisampleSamples <= 0 &&
      drawingShortcuts()) {
    glState.textureFilter(0, GL_NEAREST);
  } else {
    applySmoothing(*renderer);
  }
  return record;
}

struct TextureSpan {
  float right, top;  // s of the picture's right edge, t of its top edge
};

TextureSpan pictureSpan(const SpriteSlot& slot) {
  return {static_cast<float>(slot.width) / slot.textureWidth, static_cast<float>(slot.height) / slot.textureHeight};
}

// Integer positions, summed without overflow for any argument, become
// floats by way of doubles as GL makes floats of glVertex2d's arguments.
float integerPosition(int64_t v) { return static_cast<float>(static_cast<double>(v)); }

BatchVertex corner(float s, float t, float x, float y) { return {x, y, s, t}; }

void texturedVertex(float s, float t, float x, float y) {
  glTexCoord2f(s, t);
  glVertex2f(x, y);
}

// An axis-aligned quad from (x, y) to (x + w, y + h) in integer positions,
// corners in the order of the sprite and frame quads.
void addIntegerQuad(int32_t x, int32_t y, int32_t w, int32_t h, float s0, float s1, float bottom, float top) {
  const float left = integerPosition(x), right = integerPosition(int64_t{x} + w);
  const float upper = integerPosition(y), lower = integerPosition(int64_t{y} + h);
  quadBatch.add(QuadBatch::Shape::quads, {corner(s1, top, right, upper), corner(s0, top, left, upper),
                                          corner(s0, bottom, left, lower), corner(s1, bottom, right, lower)});
}

void stretchSlot(const SpriteSlot& slot, int32_t x, int32_t y, int32_t w, int32_t h) {
  glState.textureWrap(0, GL_CLAMP_TO_EDGE);
  // One negative size mirrors the picture and reverses the quad's winding.
  const bool mirrored = (w < 0) != (h < 0);
  if (mirrored) glState.frontFace(GL_CW);
  const TextureSpan span = pictureSpan(slot);
  const float left = static_cast<float>(x), top = static_cast<float>(y);
  const float right = static_cast<float>(int64_t{x} + w), bottom = static_cast<float>(int64_t{y} + h);
  quadBatch.add(QuadBatch::Shape::fans, {corner(0, 0, left, bottom), corner(span.right, 0, right, bottom),
                                         corner(span.right, span.top, right, top), corner(0, span.top, left, top)});
  if (mirrored) glState.frontFace(GL_CCW);
}

void rotateSlot(const SpriteSlot& slot, int32_t x, int32_t y, float angle, float scale) {
  const float p = slot.textureWidth, q = slot.textureHeight;
  const float halfWidth = scale * slot.width / 2, halfHeight = scale * slot.height / 2;
  quadBatch.flush();  // drawn under another matrix
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(static_cast<float>(int64_t{x} + slot.width / 2), static_cast<float>(int64_t{y} + slot.height / 2), 0);
  glRotatef(angle, 0, 0, -1);  // positive angles turn counter-clockwise on screen
  // Texture coordinates are inset by half a texel so the edges do not bleed.
  const float s0 = 0.5f / p, s1 = (slot.width - 0.5f) / p, t0 = 0.5f / q, t1 = (slot.height - 0.5f) / q;
  glBegin(GL_TRIANGLE_FAN);
  texturedVertex(s0, t0, -halfWidth, halfHeight);
  texturedVertex(s1, t0, halfWidth, halfHeight);
  texturedVertex(s1, t1, halfWidth, -halfHeight);
  texturedVertex(s0, t1, -halfWidth, -halfHeight);
  glEnd();
  glPopMatrix();
}

// Where frame `frame` lies in its strip, as texture coordinates.
struct FrameCoordinates {
  float s0, s1, bottom, top;
  int32_t width, height;
};

bool frameCoordinates(const SpriteSlot& slot, double frameNumber, FrameCoordinates& out) {
  const int32_t frame = integerArgument(frameNumber);
  const int32_t fw = slot.frameWidth, fh = slot.frameHeight;
  if (fw == 0 || fh == 0 || frame < 0) return false;
  const int32_t perRow = slot.width / fw;
  const int32_t row = perRow > 0 ? frame / perRow : 0;
  const int32_t column = perRow > 0 ? frame % perRow : frame;
  const float p = slot.textureWidth, q = slot.textureHeight;
  out.s0 = static_cast<float>(column) * fw / p;
  out.s1 = out.s0 + fw / p;
  out.bottom = (slot.height - static_cast<float>(fh) * (static_cast<float>(row) + 1)) / q;
  out.top = out.bottom + fh / q;
  out.width = fw;
  out.height = fh;
  return true;
}

}  // namespace

void drawSprite(double slotNumber, double xArgument, double yArgument) {
  OpenGLDodureda* renderer;
  const SpriteSlot* slot = bindForDrawing(renderer, slotNumber, Placement::texelPerPixel);
  if (slot == nullptr) return;
  const int32_t x = integerArgument(xArgument), y = integerArgument(yArgument);
  const TextureSpan span = pictureSpan(*slot);
  addIntegerQuad(x, y, slot->width, slot->height, 0, span.right, 0, span.top);
}

void stretchSprite(double slotNumber, double x, double y, double width, double height) {
  OpenGLDodureda* renderer;
  const SpriteSlot* slot = bindForDrawing(renderer, slotNumber);
  if (slot == nullptr) return;
  stretchSlot(*slot, integerArgument(x), integerArgument(y), integerArgument(width), integerArgument(height));
}

void zoomSprite(double slotNumber, double x, double y, double scaleX, double scaleY) {
  OpenGLDodureda* renderer;
  const SpriteSlot* slot = bindForDrawing(renderer, slotNumber);
  if (slot == nullptr) return;
  const float width = static_cast<float>(scaleX) * slot->width;
  const float height = static_cast<float>(scaleY) * slot->height;
  stretchSlot(*slot, integerArgument(integerArgument(x) - (width - slot->width) / 2),
              integerArgument(integerArgument(y) - (height - slot->height) / 2), integerArgument(width),
              integerArgument(height));
}

void rotateSprite(double slotNumber, double x, double y, double angle) {
  rotateZoomSprite(slotNumber, x, y, angle, 1.0);
}

void rotateZoomSprite(double slotNumber, double x, double y, double angle, double scale) {
  OpenGLDodureda* renderer;
  const SpriteSlot* slot = bindForDrawing(renderer, slotNumber);
  if (slot == nullptr) return;
  rotateSlot(*slot, integerArgument(x), integerArgument(y), static_cast<float>(angle), static_cast<float>(scale));
}

void drawAnimationFrame(double slotNumber, double frame, double xArgument, double yArgument) {
  OpenGLDodureda* renderer;
  const SpriteSlot* slot = bindForDrawing(renderer, slotNumber, Placement::texelPerPixel);
  FrameCoordinates f;
  if (slot == nullptr || !frameCoordinates(*slot, frame, f)) return;
  addIntegerQuad(integerArgument(xArgument), integerArgument(yArgument), f.width, f.height, f.s0, f.s1, f.bottom,
                 f.top);
}

void stretchAnimationFrame(double slotNumber, double frame, double xArgument, double yArgument, double width,
                           double height) {
  OpenGLDodureda* renderer;
  const SpriteSlot* slot = bindForDrawing(renderer, slotNumber);
  FrameCoordinates f;
  if (slot == nullptr || !frameCoordinates(*slot, frame, f)) return;
  const float x = static_cast<float>(integerArgument(xArgument)), y = static_cast<float>(integerArgument(yArgument));
  // A negative size leaves the quad back-facing: nothing is drawn.
  const float right = x + static_cast<float>(integerArgument(width)) + 0.1f;
  const float bottom = y + static_cast<float>(integerArgument(height)) + 0.1f;
  quadBatch.add(QuadBatch::Shape::fans, {corner(f.s0, f.top, x, y), corner(f.s0, f.bottom, x, bottom),
                                         corner(f.s1, f.bottom, right, bottom), corner(f.s1, f.top, right, y)});
}

void rotateZoomAnimationFrame(double slotNumber, double frame, double xArgument, double yArgument, double angle,
                              double scale) {
  OpenGLDodureda* renderer;
  const SpriteSlot* slot = bindForDrawing(renderer, slotNumber);
  FrameCoordinates f;
  if (slot == nullptr || !frameCoordinates(*slot, frame, f)) return;
  const float cx = static_cast<float>(int64_t{integerArgument(xArgument)} + f.width / 2);
  const float cy = static_cast<float>(int64_t{integerArgument(yArgument)} + f.height / 2);
  const float radians = static_cast<float>(angle) * degreesToRadians;
  const float sa = std::sin(radians), ca = std::cos(radians);
  const float halfWidth = f.width * static_cast<float>(scale) / 2;
  const float halfHeight = f.height * static_cast<float>(scale) / 2;
  const float insetS = 0.5f / slot->textureWidth, insetT = 0.5f / slot->textureHeight;
  const float s0 = f.s0 + insetS, s1 = f.s1 - insetS, tb = f.bottom + insetT, tt = f.top - insetT;
  auto turned = [&](float dx, float dy, float s, float t) {
    return corner(s, t, cx + dx * ca + dy * sa, cy - dx * sa + dy * ca);
  };
  quadBatch.add(QuadBatch::Shape::fans,
                {turned(-halfWidth, -halfHeight, s0, tt), turned(-halfWidth, halfHeight, s0, tb),
                 turned(halfWidth, halfHeight, s1, tb), turned(halfWidth, -halfHeight, s1, tt)});
}

}  // namespace vxl
