// The eight OpenGL lights and the effect light.

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "gfx3d/effects.h"
#include "gfx3d/engine.h"

namespace vxl {

namespace {

void normalise(float v[3]) {
  const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (squared <= 1e-7f) return;  // too short to have a direction of its own
  const float length = std::sqrt(squared);
  for (int k = 0; k < 3; ++k) v[k] /= length;
}

}  // namespace

void setLight(Dodureda3D& engine, int32_t number, int32_t colour, const float p[3], const float d[3],
              float cutOff) {
  // The colour is 0xBBGGRR, with red in the low byte, so 0x0000FF gives (1, 0, 0); alpha is always
  // 1.
  const float rgb[4] = {(colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f,
                        1};
  // A negative number sets the effect light instead of a GL light: -1 gives mode 1, -2 mode 2, and
  // anything from -3 down gives mode 3. Only mode 3 switches the shadow pass, on when the cut-off
  // is not near zero.
  if (number < 0) {
    std::copy(p, p + 3, engine.effectPosition);
    std::copy(rgb, rgb + 3, engine.effectColour);
    engine.effectEnabled = std::fabs(cutOff) >= 0.00001f;
    engine.effectMode = static_cast<uint8_t>(std::min(-number, 3));
    if (number <= -3) engine.setShadowPass(engine.effectEnabled != 0);
    return;
  }
  // Numbers wrap onto the eight GL lights, so light 9 is GL_LIGHT1; lighting stays on while any
  // bit of the mask is set.
  const int32_t n = number % 8;
  const GLenum light = GL_LIGHT0 + n;
  if (cutOff == 0) {
    glDisable(light);
    engine.lightMask &= static_cast<uint8_t>(~(1u << n));
    if (engine.lightMask == 0) glDisable(GL_LIGHTING);
    return;
  }
  glEnable(GL_LIGHTING);
  glEnable(light);
  engine.lightMask |= static_cast<uint8_t>(1u << n);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  // Positions and directions are in world space: they go through the
  // camera's view as the modelview holds it now.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // Loading the view replaces the object's transform, so GL_POSITION and GL_SPOT_DIRECTION take
  // world coordinates; the pop below restores the modelview.
  glLoadMatrixf(engine.cameraView);
  static const float noSpecular[4] = {0, 0, 0, 1};
  const bool placed = p[0] != 0 || p[1] != 0 || p[2] != 0 || d[0] != 0 || d[1] != 0 || d[2] != 0;
  if (!placed) {
    // A light from the viewer: the modelview is irrelevant for it.
    glLoadIdentity();
    static const float towardsViewer[4] = {0, 0, 1, 0};
    glLightfv(light, GL_POSITION, towardsViewer);
    glLightfv(light, GL_DIFFUSE, rgb);
    glLightfv(light, GL_SPECULAR, noSpecular);
    glLightf(light, GL_SPOT_CUTOFF, 180);
  } else if (cutOff == 180) {
    // A cut-off of exactly 180 makes a directional light. d is where it shines, and GL wants the
    // direction towards the light with w = 0, hence the negation.
    float towards[4] = {-d[0], -d[1], -d[2], 0};
    normalise(towards);
    glLightf(light, GL_SPOT_CUTOFF, 180);
    glLightfv(light, GL_POSITION, towards);
    glLightfv(light, GL_DIFFUSE, rgb);
    glLightfv(light, GL_SPECULAR, noSpecular);
  } else {
    const float position[4] = {p[0], p[1], p[2], 1};
    // Cut-offs up to 90 make a spot, and a negative one narrows to 0; above 90, other than 180,
    // the light is a point light that shines every way.
    const bool spot = cutOff <= 90;
    glLightf(light, GL_SPOT_CUTOFF, spot ? std::max(cutOff, 0.0f) : 180);
    glLightfv(light, GL_POSITION, position);
    if (spot) {
      float direction[3] = {d[0], d[1], d[2]};
      normalise(direction);
      glLightfv(light, GL_SPOT_DIRECTION, direction);
    }
    glLightfv(light, GL_DIFFUSE, rgb);
    glLightfv(light, GL_SPECULAR, rgb);
  }
  glPopMatrix();
}

}  // namespace vxl
