// The engine object: its slots, 3D mode, the camera and its frustum, and the
// stencil-shadow pass switch.

#include "gfx3d/engine.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/renderer.h"

namespace vxl {

namespace {

constexpr float degreesToRadians = 0.017453292f;
constexpr float tangentOf89Degrees = 57.289961630759f;  // tan(1.553343 radians)

void normalise(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length == 0) return;  // a zero vector stays as it is
  for (int k = 0; k < 3; ++k) v[k] /= length;
}

void cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

Dodureda3D::Dodureda3D(OpenGLDodureda* renderer) : renderer_(renderer) {
  // Every slot exists from construction; slot() rejects numbers outside 0..objectSlotCount − 1.
  objects.resize(objectSlotCount);
  identityMatrix(cameraView);
  // The default culling cone is tan 50°, about 1.19.
  coneTangent = std::tan(50.0f * degreesToRadians);
  resetTransforms();
}

Dodureda3D::~Dodureda3D() {
  // Each slot frees its GL objects only if the context is still alive; see clearSlot.
  for (ObjectSlot& s : objects) clearSlot(s);
}

bool Dodureda3D::contextAlive() const { return renderer_ != nullptr && renderer_->contextAlive; }

ObjectSlot* Dodureda3D::slot(int32_t n) {
  return n >= 0 && n < objects.count() ? &objects[n] : nullptr;
}

void Dodureda3D::clearSlot(ObjectSlot& s) {
  // When the context is gone, the GL names are dropped without glDeleteTextures.
  const bool alive = contextAlive();
  for (auto& mesh : s.meshes) {
    if (!mesh) continue;
    mesh->releaseGlObjects(alive);
    mesh->clear(true);
  }
  s.meshes.release();
  if (alive && !s.textures.empty()) glDeleteTextures(static_cast<GLsizei>(s.textures.size()), s.textures.data());
  s.textures.clear();
  s.inUse = 0;
  s.multiMesh = 0;
}

void Dodureda3D::enter3DMode(float nearValue, float farValue, float fieldOfView) {
  glClear(GL_DEPTH_BUFFER_BIT);
  // Ending a pending shadow pass here also draws its darkening rectangle before the new scene
  // starts.
  setShadowPass(false);

  // The culling cone is five degrees wider than the field of view and capped at 89°: 60 gives tan
  // 65°, about 2.14, and 84 or more gives tan 89°.
  coneTangent = fieldOfView + 5 >= 89 ? tangentOf89Degrees : std::tan((fieldOfView + 5) * degreesToRadians);
  nearDistance = nearValue;
  farDistance = farValue;

  const OpenGLDodureda& r = *renderer_;
  const int32_t width = r.viewportWidth, height = r.viewportHeight;
  // GL counts viewport rows from the bottom. With a 600-row screen and a viewport at row 100 of
  // height 400, bottom is 600 − 100 − 400 = 100.
  const int64_t bottom = int64_t{r.screenHeight} - r.viewportY - height;
  glViewport(r.viewportX, static_cast<GLint>(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX)), width, height);
  // A zero height gives aspect 1 instead of dividing by zero.
  const double aspect = height != 0 ? static_cast<double>(width) / height : 1.0;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // A positive field of view gives a perspective frustum whose half-height at the near plane is
  // near × tan(fov / 2). Zero or negative gives an orthographic box of half-height 100 × near ×
  // tan(−fov / 2) and the widest cone tangent.
  if (fieldOfView > 0) {
    const double h = nearValue * std::tan(fieldOfView / 2 * degreesToRadians);
    glFrustum(-aspect * h, aspect * h, -h, h, nearValue, farValue);
  } else {
    const double h = 100.0 * nearValue * std::tan(-fieldOfView / 2 * degreesToRadians);
    glOrtho(-aspect * h, aspect * h, -h, h, nearValue, farValue);
    coneTangent = tangentOf89Degrees;
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Culling starts off each time 3D mode is entered.
  setCulling(0);
  glEnable(GL_ALPHA_TEST);
  // Fragments with alpha 0.05 or less are discarded.
  glAlphaFunc(GL_GREATER, 0.05f);
  glColor4f(1, 1, 1, r.alpha);
  glClearColor(0, 0, 0, 1);
  for (GLenum capability : {GL_FOG, GL_LINE_SMOOTH, GL_POINT_SMOOTH, GL_POLYGON_SMOOTH, GL_POLYGON_OFFSET_POINT,
                            GL_AUTO_NORMAL, GL_STENCIL_TEST, GL_NORMALIZE, GL_LIGHTING})
    glDisable(capability);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_FOG_HINT, GL_NICEST);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_DITHER);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);

  sphereMapping = 0;
  effectEnabled = 0;
  textureOffset[0] = textureOffset[1] = 0;
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  const float up[3] = {0, 1, 0}, eye[3] = {0, 0, 0}, target[3] = {0, 0, -1};
  std::copy(up, up + 3, cameraUp);
  // The camera starts at the origin, looking down −Z with +Y up; setCamera also relies on the
  // projection loaded above for the frustum.
  setCamera(eye, target);
}

void Dodureda3D::setCulling(int32_t mode) {
  // Only the sign of mode counts: positive treats counter-clockwise faces as front, negative
  // treats clockwise faces as front, and zero turns culling off.
  cullingMode = static_cast<int8_t>(mode > 0 ? 1 : mode < 0 ? -1 : 0);
  if (cullingMode == 0) {
    glDisable(GL_CULL_FACE);
    return;
  }
  glFrontFace(cullingMode > 0 ? GL_CCW : GL_CW);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
}

void Dodureda3D::setCamera(const float eye[3], const float target[3]) {
  std::copy(eye, eye + 3, cameraEye);
  std::copy(target, target + 3, cameraTarget);
  float back[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
  normalise(back);
  float side[3], up[3];
  // side = up × back and up' = back × side form an orthonormal basis; an up parallel to eye −
  // target leaves side at zero.
  cross(cameraUp, back, side);
  normalise(side);
  cross(back, side, up);
  normalise(up);
  float view[16];
  identityMatrix(view);
  // The basis vectors become the rows of the rotation in column-major storage. This is the
  // transpose of the camera's axes, which maps world directions into view space.
  for (int k = 0; k < 3; ++k) {
    view[4 * k] = side[k];
    view[4 * k + 1] = up[k];
    view[4 * k + 2] = back[k];
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(view);
  glTranslatef(-eye[0], -eye[1], -eye[2]);
  // The finished view is read back from GL into cameraView, which the frustum and the debug
  // drawing reuse.
  glGetFloatv(GL_MODELVIEW_MATRIX, cameraView);
  resetTransforms();
  // The frustum uses whatever projection is current in GL at this point, so the projection must be
  // set before the camera.
  extractFrustum();
}

void Dodureda3D::extractFrustum() {
  float projection[16], clip[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  multiplyMatrices(projection, cameraView, clip);
  // row(i, j) is the element in row i, column j of the column-major clip matrix; each plane is row
  // 3 plus or minus row 0, 1 or 2.
  auto row = [&](int i, int j) { return clip[i + 4 * j]; };
  for (int j = 0; j < 4; ++j) {
    frustum[rightPlane][j] = row(3, j) - row(0, j);
    frustum[leftPlane][j] = row(3, j) + row(0, j);
    frustum[bottomPlane][j] = row(3, j) + row(1, j);
    frustum[topPlane][j] = row(3, j) - row(1, j);
    frustum[farPlane][j] = row(3, j) - row(2, j);
    frustum[nearPlane][j] = row(3, j) + row(2, j);
  }
  for (auto& plane : frustum) {
    const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    // After normalising, plane · (x, y, z, 1) is the signed distance from the plane, positive on
    // the inner side.
    if (length > 0)
      for (float& value : plane) value /= length;
  }
}

void Dodureda3D::setShadowPass(bool on) {
  // A repeated call with the same state does nothing, so the rectangle below is drawn once per
  // pass.
  if (on == (shadowPass != 0)) return;
  shadowPass = on ? 1 : 0;
  if (on) {
    // Shadow-volume pass: nothing reaches colour or depth, and each fragment that passes the depth
    // test inverts the stencil, so pixels covered an odd number of times end non-zero.
    glShadeModel(GL_FLAT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    return;
  }
  glCullFace(GL_BACK);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, renderer_->screenWidth, renderer_->screenHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // The darkening rectangle covers the whole screen, untextured and unlit.
  const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D), lighting = glIsEnabled(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Only pixels whose stencil is non-zero, the shadowed ones, are darkened by the half-transparent
  // black quad.
  glStencilFunc(GL_NOTEQUAL, 0, 0xFFFFFFFFu);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glColor4f(0, 0, 0, 0.5f);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(3000, 0);
  glVertex2f(3000, 2000);
  glVertex2f(0, 2000);
  glEnd();
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
  if (texturing) glEnable(GL_TEXTURE_2D);
  if (lighting) glEnable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glShadeModel(GL_SMOOTH);
  glDepthFunc(GL_LESS);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  // The stencil is cleared so that the next pass starts from zero, and setCulling restores the
  // face culling that the quad turned off.
  glClear(GL_STENCIL_BUFFER_BIT);
  setCulling(cullingMode);
}

}  // namespace vxl
