// The 3D commands of the scene: 3D mode, camera, transforms, culling, fog,
// mesh textures, axes, billboards and 3D text.

#include <GL/gl.h>

#include <algorithm>

#include <vxl/gfx3d.h>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "gfx2d/drawing_state.h"
#include "gfx2d/font.h"
#include "gfx3d/command_layer.h"
#include "gfx3d/engine.h"
#include "values/number_conversion.h"

namespace vxl {

// The one shared state of the 3D commands: the object being built, the culling mode, the mesh
// sprites, the mipmap flag and the last hit face.
CommandLayerState commandLayer3D;

// Does not check the GL context, so commands that only store engine values work without one.
Dodureda3D* engine3D() { return runtime.engine3D; }

// Null when there is no engine or its context is gone. Otherwise the renderer's GL state is synced
// first, which is why commands call this before they delete textures or make direct GL calls.
Dodureda3D* drawingEngine3D() {
  Dodureda3D* engine = runtime.engine3D;
  if (engine == nullptr || !engine->contextAlive()) return nullptr;
  engine->renderer()->syncGlState();
  return engine;
}

ObjectSlot* objectSlot(double slot) {
  Dodureda3D* engine = engine3D();
  return engine ? engine->slot(integerArgument(slot)) : nullptr;
}

// Binds the two mesh sprites chosen by selectMeshTextures, with the mipmap flag.
void rebindMeshTextures() {
  Dodureda3D* engine = drawingEngine3D();
  if (!engine) return;
  const CommandLayerState& c = commandLayer3D;
  engine->renderer()->sprites.bindSlotTextures(c.sprite1, c.sprite2, c.mipmap, nullptr);
}

void endShadowPass3D() {
  if (Dodureda3D* engine = drawingEngine3D()) engine->setShadowPass(false);
}

void resetMeshMipmapFlag() { commandLayer3D.mipmap = false; }

// Besides setting the projection, this resets culling to 0, turns off all eight GL lights and the
// effect, and unbinds the mesh sprites (-1). Earlier 3D settings of these kinds do not carry over
// into a new 3D mode.
void enter3DMode(double nearDistance, double farDistance, double fieldOfView) {
  Dodureda3D* engine = drawingEngine3D();
  if (!engine) return;
  engine->enter3DMode(static_cast<float>(nearDistance), static_cast<float>(farDistance),
                      static_cast<float>(fieldOfView));
  commandLayer3D.cullingMode = 0;
  engine->setCulling(0);
  for (int light = 0; light < 8; ++light) glDisable(GL_LIGHT0 + light);
  engine->lightMask = 0;
  engine->effectEnabled = 0;
  commandLayer3D.sprite1 = commandLayer3D.sprite2 = -1;
  rebindMeshTextures();
  setMeshTextureUniforms();
}

// Ends any shadow pass and then restores the 2D projection over the renderer's current viewport.
void switchTo2D() {
  Dodureda3D* engine = drawingEngine3D();
  if (!engine) return;
  engine->setShadowPass(false);
  OpenGLDodureda& r = *engine->renderer();
  r.resetProjection(r.viewportX, r.viewportY, r.viewportWidth, r.viewportHeight);
}

// Only stores the vector on the engine; no GL call is made here.
void setCameraUp(double x, double y, double z) {
  if (Dodureda3D* engine = engine3D()) {
    engine->cameraUp[0] = static_cast<float>(x);
    engine->cameraUp[1] = static_cast<float>(y);
    engine->cameraUp[2] = static_cast<float>(z);
  }
}

void setCamera(double eyeX, double eyeY, double eyeZ, double targetX, double targetY, double targetZ) {
  Dodureda3D* engine = drawingEngine3D();
  if (!engine) return;
  const float eye[3] = {static_cast<float>(eyeX), static_cast<float>(eyeY), static_cast<float>(eyeZ)};
  const float target[3] = {static_cast<float>(targetX), static_cast<float>(targetY), static_cast<float>(targetZ)};
  engine->setCamera(eye, target);
}

void clearDepth() {
  if (drawingEngine3D()) glClear(GL_DEPTH_BUFFER_BIT);
}

void move3D(double x, double y, double z) {
  if (Dodureda3D* engine = engine3D())
    engine->move(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void scale3D(double x, double y, double z) {
  if (Dodureda3D* engine = engine3D())
    engine->scaleBy(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void rotate3D(double angle, double axisX, double axisY, double axisZ) {
  if (Dodureda3D* engine = engine3D())
    engine->rotate(static_cast<float>(angle), static_cast<float>(axisX), static_cast<float>(axisY),
                   static_cast<float>(axisZ));
}

// The elements are read before the engine is checked, so an array that is too small raises the
// error even when there is no engine.
void multiplyMatrix3D(NumberArray& matrix) {
  float m[16];
  for (int32_t i = 0; i < 16; ++i) m[i] = static_cast<float>(matrix(i));  // runtime error 9 when too small
  if (Dodureda3D* engine = engine3D()) engine->multiplyMatrix(m);
}

void pushTransform() {
  if (Dodureda3D* engine = engine3D()) engine->push();
}

void popTransform() {
  if (Dodureda3D* engine = engine3D()) engine->pop();
}

// Only the sign of the mode is kept: 5 gives 1 and -3 gives -1. It is stored even without a
// drawing engine, so that drawBillboardSprite can restore it later.
void setCulling(double mode) {
  Dodureda3D* engine = drawingEngine3D();
  const int32_t n = integerArgument(mode);
  commandLayer3D.cullingMode = n > 0 ? 1 : n < 0 ? -1 : 0;
  if (engine) engine->setCulling(commandLayer3D.cullingMode);
}

void setFog(double colour, double mode, double start, double end) {
  Dodureda3D* engine = drawingEngine3D();
  if (!engine) return;
  const int32_t c = integerArgument(colour);
  // A colour of -1 turns fog off and leaves the other fog settings as they were.
  if (c == -1) {
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  // The low byte is red, then green, then blue, each scaled to 0 to 1. For example, 0x00FF00 gives
  // (0, 1, 0).
  const float rgba[4] = {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                         static_cast<float>((c >> 16) & 0xFF) / 255.0f, 0.0f};
  glFogfv(GL_FOG_COLOR, rgba);
  // Any non-zero mode selects exponential fog and uses start as the density; end is ignored.
  if (mode != 0) {
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, static_cast<float>(start));
    return;
  }
  glFogi(GL_FOG_MODE, GL_LINEAR);
  // Linear fog with both distances at zero spans the engine's near and far distances.
  if (start == 0 && end == 0) {
    start = engine->nearDistance;
    end = engine->farDistance;
  }
  glFogf(GL_FOG_START, static_cast<float>(start));
  glFogf(GL_FOG_END, static_cast<float>(end));
}

void setMipmapFlag(double flag) { commandLayer3D.mipmap = flag != 0; }

// The numbers are stored before binding, so they apply again whenever enter3DMode or
// rebindMeshTextures runs.
void selectMeshTextures(double sprite1, double sprite2) {
  commandLayer3D.sprite1 = integerArgument(sprite1);
  commandLayer3D.sprite2 = integerArgument(sprite2);
  rebindMeshTextures();
  setMeshTextureUniforms();
}

void setTextureOffset(double u, double v) {
  if (Dodureda3D* engine = engine3D()) {
    engine->textureOffset[0] = static_cast<float>(u);
    engine->textureOffset[1] = static_cast<float>(v);
  }
}

void setSphereMapping(double flag) {
  if (Dodureda3D* engine = engine3D()) engine->sphereMapping = flag != 0 ? 1 : 0;
}

void drawAxes(double x, double y, double z) {
  Dodureda3D* engine = drawingEngine3D();
  if (!engine) return;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // The camera view is loaded alone, so the axes sit at (x, y, z) in the scene no matter what
  // move, rotate or scale calls are in effect. The scale makes each arrow 20 units long.
  glLoadMatrixf(engine->cameraView);
  glTranslatef(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  glScalef(20, 20, 20);
  const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
  const bool lit = engine->lightMask != 0;
  if (texturing) glDisable(GL_TEXTURE_2D);
  if (lit) glDisable(GL_LIGHTING);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_COLOR_MATERIAL);
  // One arrow along axis a; b and c are the other two axes.
  static const float shape[8][3] = {{0, 0, 0},     {1, 0, 0},     {0.75f, 0.25f, 0}, {0.75f, -0.25f, 0},
                                    {1, 0, 0},     {0.75f, 0, 0.25f}, {0.75f, 0, -0.25f}, {1, 0, 0}};
  for (int axis = 0; axis < 3; ++axis) {
    glColor4f(axis == 0, axis == 1, axis == 2, 1);
    glBegin(GL_LINE_STRIP);
    // The shape is drawn along x and then rotated by permuting coordinates. For axis 1, shape x
    // goes to y, y to z and z to x. The colours are red, green and blue for x, y and z.
    for (const auto& p : shape) {
      float v[3];
      v[axis] = p[0];
      v[(axis + 1) % 3] = p[1];
      v[(axis + 2) % 3] = p[2];
      glVertex3fv(v);
    }
    glEnd();
  }
  glDisable(GL_LINE_SMOOTH);
  if (texturing) glEnable(GL_TEXTURE_2D);
  if (lit) glEnable(GL_LIGHTING);
  // Colour is reset to white with the renderer's alpha, so later drawing does not take on the last
  // arrow's blue.
  glColor4f(1, 1, 1, engine->renderer()->alpha);
  glPopMatrix();
}

void drawBillboardSprite(double sprite, double x, double y, double z, double scale) {
  Dodureda3D* engine = drawingEngine3D();
  if (!engine) return;
  // The sprite is drawn with culling mode -1, and then the mode stored by setCulling is put back.
  engine->setCulling(-1);
  drawSpriteFacingCamera(integerArgument(sprite), static_cast<float>(x), static_cast<float>(y),
                         static_cast<float>(z), static_cast<float>(scale));
  engine->setCulling(commandLayer3D.cullingMode);
}

void drawText3D(const TextValue& text, double x, double y, double z, double size) {
  if (!drawingEngine3D()) return;
  printText3D(runtime.currentFont, text, x, y, z, size);
}

}  // namespace vxl
